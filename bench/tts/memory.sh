#!/usr/bin/env bash
# Peak resident memory of the Portuguese engine by the length of its text, beside
# espeak-ng on the same texts in the same run: memory that stays flat as the text
# grows holds only a sentence's work at a time, whatever the length.
#
#   kalimo tts -w      the engine writing a WAV file
#   kalimo tts         the engine on the sound device, here the headless world's file
#                      sink (played in half-second chunks through the WAV player)
#   espeak-ng -w       espeak-ng -v pt-br writing a WAV file
#
# The texts come from bench/make_text.py (sentences of 4 to 12 words of at most five
# letters, so that 10 000 words stay under the 128 KB of one argument). The last line
# is each one's growth from the shortest text to the longest.
#
#   bench/tts/memory.sh [BUILD_DIR] [WORDS...]   (default build; 10 1000 10000)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 1000 10000)
kalimo=$build/bin/kalimo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALIMO_WINDIR=   # the installed settings, as a fresh install has them

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
seconds() { python3 -c "import os,sys; print('%.0f' % ((os.path.getsize(sys.argv[1]) - 44) / 32000))" "$1"; }

printf '%8s %8s %16s %16s %16s %10s\n' words bytes "tts -w kB" "tts device kB" "espeak-ng -w kB" "sound s"
first=() last=()
for n in "${sizes[@]}"; do
  python3 bench/make_text.py "$n" "$work/text.txt"
  file_kb=$(peak "$kalimo" tts "$(cat "$work/text.txt")" -w "$work/ours.wav")
  device_kb=$(KALIMO_CONSOLE=headless KALIMO_AUDIO="file:$work/device.wav" peak "$kalimo" tts "$(cat "$work/text.txt")")
  peer_kb=$(peak espeak-ng -v pt-br -f "$work/text.txt" -w "$work/peer.wav")
  printf '%8d %8d %16s %16s %16s %10s\n' "$n" "$(wc -c < "$work/text.txt")" "$file_kb" "$device_kb" "$peer_kb" \
    "$(seconds "$work/ours.wav")"
  [ ${#first[@]} -gt 0 ] || first=("$file_kb" "$device_kb" "$peer_kb")
  last=("$file_kb" "$device_kb" "$peer_kb")
done
printf '%8s %8s %16s %16s %16s\n' growth "" "$((last[0] - first[0]))" "$((last[1] - first[1]))" "$((last[2] - first[2]))"
