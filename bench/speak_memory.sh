#!/usr/bin/env bash
# Memory and cost of speaking a long text into a WAV file: `kalimo speak -w` beside
# `espeak-ng -w` on the same text, in one run.
#
#   1. Peak resident memory (/usr/bin/time -v) of both on a text of about 100 KB.
#   2. Peak resident memory of criaicone answering a key script of 10 000 keys.
#   3. Instructions of `kalimo speak -w` (valgrind --tool=callgrind) on texts of 10 to
#      20 000 words, and the cost per word, which stays flat when the work grows in
#      proportion to the text; espeak-ng's cost per word beside it.
#
# The texts are made by bench/make_text.py from /usr/share/dict/brazilian with a fixed
# seed: words in sentences of 4 to 12 words, with commas, so that every word is spoken
# (a run of words without a mark is cut at 999 characters). `kalimo speak` takes its text as one
# argument, which Linux limits to 128 KB, so the texts counted in words use words of
# at most five letters (20 000 of them make about 120 KB).
#
# Usage: bench/speak_memory.sh [KALIMO] [SIZES...]   (default build/bin/kalimo; 10 100 1000 10000 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
kalimo=$(realpath "${1:-build/bin/kalimo}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100 1000 10000 20000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_text WORDS|bytes:N FILE
make_text() { python3 bench/make_text.py "$1" "$2"; }

peak_kb() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }

echo "== peak resident memory, about 100 KB of text =="
make_text bytes:100000 "$work/100k.txt"
echo "text: $(wc -c < "$work/100k.txt") bytes, $(wc -w < "$work/100k.txt") words"
/usr/bin/time -v "$kalimo" speak "$(cat "$work/100k.txt")" -w "$work/ours.wav" 2> "$work/ours.time"
/usr/bin/time -v espeak-ng -v pt-br -f "$work/100k.txt" -w "$work/peer.wav" 2> "$work/peer.time"
ours=$(peak_kb "$work/ours.time")
peer=$(peak_kb "$work/peer.time")
printf '%-22s %8s KB peak, %6.1f s of sound\n' "kalimo speak -w" "$ours" \
  "$(python3 -c "import os,sys; print((os.path.getsize(sys.argv[1]) - 44) / 11025)" "$work/ours.wav")"
printf '%-22s %8s KB peak\n' "espeak-ng -w" "$peer"
printf 'kalimo / espeak-ng = %.2f\n' "$(echo "$ours / $peer" | bc -l)"

echo
echo "== peak resident memory, criaicone on a key script of 10 000 keys (headless) =="
# Letters typed into the first answer and rubbed out again, each echoed by voice.
python3 - "$work/keys.txt" <<'PY'
import random, sys
rng = random.Random(20261218)
lines = []
for _ in range(5000):
    lines += ["key " + rng.choice("abcdefghijlmnoprstuv"), "key Backspace"]
open(sys.argv[1], "w").write("\n".join(lines + ["key Esc", "key Esc"]) + "\n")
PY
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DESKTOP_DIR="$work/home/Desktop" \
  KALIMO_CONSOLE=headless KALIMO_AUDIO="file:$work/keys.wav" KALIMO_KEYS="$work/keys.txt" \
  /usr/bin/time -v "$(dirname "$kalimo")/criaicone" > /dev/null 2> "$work/keys.time"
printf '%-22s %8s KB peak, %6.1f s of sound\n' "criaicone" "$(peak_kb "$work/keys.time")" \
  "$(python3 -c "import os,sys; print((os.path.getsize(sys.argv[1]) - 44) / 11025)" "$work/keys.wav")"

echo
echo "== instructions by text length (callgrind) =="
printf '%8s %16s %14s\n' words instructions per-word
callgrind_total() {
  rm -f "$work/cg.out"
  if ! valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" > /dev/null 2> "$work/cg.err"; then
    echo "failed: $*" >&2
    tail -5 "$work/cg.err" >&2
    exit 1
  fi
  awk '/^summary:/ {print $2}' "$work/cg.out"
}
base=""
for n in "${sizes[@]}"; do
  make_text "$n" "$work/$n.txt"
  total=$(callgrind_total "$kalimo" speak "$(cat "$work/$n.txt")" -w "$work/n.wav")
  # The cost of starting up, measured on an empty text, is not part of a word's cost.
  if [ -z "$base" ]; then base=$(callgrind_total "$kalimo" speak "" -w "$work/n.wav"); fi
  printf '%8d %16d %14.0f\n' "$n" "$total" "$(echo "($total - $base) / $n" | bc -l)"
done
# espeak-ng's cost per word from two short texts (it is too slow under callgrind for long ones).
make_text 10 "$work/p10.txt"
make_text 100 "$work/p100.txt"
p10=$(callgrind_total espeak-ng -v pt-br -f "$work/p10.txt" -w "$work/peer.wav")
p100=$(callgrind_total espeak-ng -v pt-br -f "$work/p100.txt" -w "$work/peer.wav")
printf 'kalimo start-up (empty text): %d instructions\n' "$base"
printf 'espeak-ng -w: 10 words %d, 100 words %d instructions, %.0f a word\n' "$p10" "$p100" \
  "$(echo "($p100 - $p10) / 90" | bc -l)"
