#!/usr/bin/env bash
# The engine's Portuguese beside espeak-ng's, in one run: word agreement with the
# transcriptions of bench/tts/words.tsv, then the tune of the sentences of
# bench/tts/sentences.tsv per sentence type.
#
#   bench/tts/portuguese.sh [build/bin/kalimo]
set -euo pipefail
cd "$(dirname "$0")/../.."
kalimo=${1:-build/bin/kalimo}
bench/tts/word_table.py --kalimo "$kalimo" --show 20
echo
bench/tts/tune.py --kalimo "$kalimo"
