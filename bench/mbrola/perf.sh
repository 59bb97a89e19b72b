#!/usr/bin/env bash
# The diphone synthesizer's cost beside espeak-ng's, whole process, in one run:
# kalimo-mbrola speaking the phoneme lines of a 200-word text into a WAV file, and
# espeak-ng -w speaking the same text. Instructions (valgrind), peak memory
# (/usr/bin/time) and, for linearity, our instructions on the lines repeated 1, 2, 4x.
#
#   bench/mbrola/perf.sh [BUILD_DIR]
#
# The phoneme lines come from the program's front end (kalimo pho) when it is built,
# else from bench/mbrola/text_to_pho.py.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
voice=$build/share/kalimo/tts/br4
text=bench/mbrola/texto.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -x "$build/bin/kalimo" ] && "$build/bin/kalimo" pho "Olá" > /dev/null 2>&1; then
  "$build/bin/kalimo" pho "$(cat "$text")" > "$work/text.pho"
  source="kalimo pho"
else
  python3 bench/mbrola/text_to_pho.py "$text" > "$work/text.pho"
  source="text_to_pho.py"
fi
echo "text: $(wc -w < "$text") words; $(grep -c '^[^;]' "$work/text.pho") phoneme lines from $source"

instructions() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

ours=$(instructions "$build/bin/kalimo-mbrola" "$voice" "$work/text.pho" "$work/ours.wav")
peer=$(instructions espeak-ng -v pt-br -f "$text" -w "$work/peer.wav")
ours_kb=$(peak "$build/bin/kalimo-mbrola" "$voice" "$work/text.pho" "$work/ours.wav")
peer_kb=$(peak espeak-ng -v pt-br -f "$text" -w "$work/peer.wav")
ours_s=$(soxi -D "$work/ours.wav")
peer_s=$(soxi -D "$work/peer.wav")
printf '%-14s %14s %12s %10s\n' "" instructions "peak RSS kB" "sound s"
printf '%-14s %14s %12s %10s\n' kalimo-mbrola "$ours" "$ours_kb" "$ours_s"
printf '%-14s %14s %12s %10s\n' "espeak-ng -w" "$peer" "$peer_kb" "$peer_s"
python3 -c "import sys; o,p,ok,pk=map(float,sys.argv[1:]); print(f'instructions ours/peer = {o/p:.3f}   peak RSS ours/peer = {ok/pk:.3f}')" \
  "$ours" "$peer" "$ours_kb" "$peer_kb"

# Linearity: the same lines 1, 2 and 4 times over.
for n in 1 2 4; do
  for _ in $(seq "$n"); do cat "$work/text.pho"; done > "$work/x$n.pho"
  eval "i$n=\$(instructions \"$build/bin/kalimo-mbrola\" \"$voice\" \"$work/x$n.pho\" \"$work/x.wav\")"
done
python3 -c "import sys; a,b,c=map(float,sys.argv[1:]); print(f'linearity: x2/x1 = {b/a:.3f}, x4/x1 = {c/a:.3f}; per extra copy {(c-a)/3:.0f} instructions')" "$i1" "$i2" "$i4"
