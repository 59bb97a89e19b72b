#!/usr/bin/env bash
# A screenshot of criaicone in its window under Xvfb with appearance settings for low
# vision: blue remapped to red (TABCORES=0,4), yellow letters on it (CORFUNDO=1,
# CORLETRA=14) and an 18 x 40 font.
#
#   tools/appearance-screenshot.sh OUT.png
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: tools/appearance-screenshot.sh OUT.png}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
  cat build/etc/kalimo/KALIMO.INI
  printf '\n[VIDEO]\nTABCORES=0,4\nCORFUNDO=1\nCORLETRA=14\nLARGURALETRA=18\nALTURALETRA=40\n'
} > "$dir/KALIMO.INI"
KALIMO_WINDIR="$dir" bash tools/window-screenshot.sh "$out"
# The middle of the screen shows the background: red, not the blue it stands for.
convert "$out" -format '%[pixel:p{640,600}]\n' info:
