#!/usr/bin/env bash
# Spectrograms of a few sentences spoken by kalimo-mbrola with the voice br4, each
# beside espeak-ng's pt-br voice saying the same sentence, to be looked at.
#
#   bench/mbrola/spectrograms.sh [OUT_DIR] [BUILD_DIR]
#
# Writes OUT_DIR/N-ours.png, N-espeak.png and the WAV files (default: a new temporary
# directory, printed). The phoneme lines come from kalimo pho when it is built, else
# from bench/mbrola/text_to_pho.py.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-$(mktemp -d)}
build=${2:-build}
mkdir -p "$out"
sentences=(
  "A cidade acordou devagar naquela manhã de inverno."
  "Ninguém sabia o que havia dentro dele."
  "O carteiro chegou de bicicleta, cansado mas sorridente."
)
n=0
for s in "${sentences[@]}"; do
  n=$((n + 1))
  if [ -x "$build/bin/kalimo" ] && "$build/bin/kalimo" pho "Olá" > /dev/null 2>&1; then
    "$build/bin/kalimo" pho "$s" > "$out/$n.pho"
  else
    printf '%s\n' "$s" > "$out/$n.txt"
    python3 bench/mbrola/text_to_pho.py "$out/$n.txt" > "$out/$n.pho"
  fi
  "$build/bin/kalimo-mbrola" "$build/share/kalimo/tts/br4" "$out/$n.pho" "$out/$n-ours.wav"
  espeak-ng -v pt-br -w "$out/$n-espeak.wav" "$s"
  for who in ours espeak; do
    sox "$out/$n-$who.wav" -n rate 16k spectrogram -x 1200 -y 400 -z 80 -t "$who: $s" -o "$out/$n-$who.png"
  done
done
echo "spectrograms in $out"
