#!/usr/bin/env bash
# Start-up time of criaicone to its first prompt, headless, beside espeak-ng starting
# and synthesizing one letter, in one hyperfine run.
#
# The criaicone run answers the first prompt with Esc and so ends at once: its time is
# an upper bound of the time to the first prompt on screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bin/criaicone}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'key Esc\n' > "$work/keys.txt"
export HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_DESKTOP_DIR="$work/Desktop"
hyperfine -N --warmup 5 --runs 50 --export-json "$work/result.json" \
  -n criaicone "env KALIMO_CONSOLE=headless KALIMO_AUDIO=none KALIMO_KEYS=$work/keys.txt $bin" \
  -n espeak-ng "espeak-ng -q x"
python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"criaicone / espeak-ng = {r['criaicone'] / r['espeak-ng']:.2f}")
PY
