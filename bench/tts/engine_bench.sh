#!/usr/bin/env bash
# The whole Portuguese engine (front end and synthesizer library) beside espeak-ng, in
# one run, on the 200-word text: `kalimo tts TEXT -w` against `espeak-ng -v pt-br -w`,
# both writing a WAV file. Instructions of the whole process (valgrind, the same on
# every machine) and peak memory (/usr/bin/time); then the time to the first chunk of
# a 30-word sentence (tts_first_chunk_bench).
#
#   bench/tts/engine_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
text=bench/mbrola/texto.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALIMO_WINDIR=   # the installed settings, as a fresh install has them

instructions() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "text: $(wc -w < "$text") words"
ours=$(instructions "$build/bin/kalimo" tts "$(cat "$text")" -w "$work/ours.wav")
peer=$(instructions espeak-ng -v pt-br -f "$text" -w "$work/peer.wav")
ours_kb=$(peak "$build/bin/kalimo" tts "$(cat "$text")" -w "$work/ours.wav")
peer_kb=$(peak espeak-ng -v pt-br -f "$text" -w "$work/peer.wav")
printf '%-14s %14s %12s %10s\n' "" instructions "peak RSS kB" "sound s"
printf '%-14s %14s %12s %10s\n' "kalimo tts -w" "$ours" "$ours_kb" "$(soxi -D "$work/ours.wav")"
printf '%-14s %14s %12s %10s\n' "espeak-ng -w" "$peer" "$peer_kb" "$(soxi -D "$work/peer.wav")"
python3 -c "import sys; o,p,ok,pk=map(float,sys.argv[1:]); print(f'instructions ours/peer = {o/p:.3f} (target <= 1)   peak RSS ours/peer = {ok/pk:.3f} (target <= 1)')" \
  "$ours" "$peer" "$ours_kb" "$peer_kb"

"$build/bin/tts_first_chunk_bench" 201

# The same, as instructions (the same on every machine): callgrind counts inside the
# second ttsSpeak up to its first chunk, and inside espeak-ng's second synthesis up to
# its first callback (the first of each warms up).
cg() { # PROGRAM_ARGS... ; prints the Ir of dump $dump
  rm -f "$work"/cg.out*
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --collect-atstart=no "$@" \
    "$build/bin/tts_first_chunk_bench" 2 > /dev/null 2>&1
}
cg "--toggle-collect=tts::ttsSpeak(*" "--dump-before=__wrap__ZN5audio13playWavBufferEPKhm"
chunks=$(( $(ls "$work"/cg.out.* | wc -l) / 2 ))   # dumps per run: one at each chunk
ours_first=$(callgrind_annotate "$work/cg.out.$((chunks + 1))" | sed -n 's/ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
cg "--toggle-collect=espeak_Synth" "--dump-before=*engineCallback*"
peer_first=$(callgrind_annotate "$work/cg.out.2" | sed -n 's/ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
python3 -c "import sys; o,p=map(float,sys.argv[1:]); print(f'first chunk in instructions: ours {o:.0f}, espeak-ng {p:.0f}, ours/peer = {o/p:.3f} (target <= 2)')" \
  "$ours_first" "$peer_first"
