#!/usr/bin/env bash
# Installs what KALIMO needs from Debian and builds it into build/ (laid out like an
# installation: build/bin, build/etc/kalimo, build/share/kalimo). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  espeak-ng libespeak-ng-dev wbrazilian
  xvfb xauth xdotool imagemagick tmux sox
  clang libclang-rt-14-dev
  liblnk-utils desktop-file-utils hyperfine valgrind time bc
)
bash tools/install-packages.sh "${packages[@]}"

build=${KALIMO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja ${KALIMO_CMAKE_ARGS:-} > /dev/null
ninja -C "$build"
