#!/bin/sh
# The diphone databases measured: how long the unit builder takes, whether two
# builds give the same bytes, and which units the words of a word list ask for that
# a database lacks (the target: none asked for by more than 0.1 % of the words).
#
#   bench/units/coverage.sh [BUILD_DIR] [WORD_LIST]
#
# BUILD_DIR is a configured and built tree (default: build); WORD_LIST defaults to
# Debian's Brazilian list (package wbrazilian).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
words=${2:-/usr/share/dict/brazilian}
builder=$build/voices/units/kalimo-unitbuilder
rules=$root/voices/diphone
staged=$build/share/kalimo/difones
letters=$build/share/kalimo/letras

[ -x "$builder" ] || { echo "no $builder: build the tree first" >&2; exit 1; }
[ -r "$words" ] || { echo "no word list $words (apt-get install wbrazilian)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== builder time (word list included), two runs"
for run in 1 2; do
  start=$(date +%s.%N)
  "$builder" --out "$scratch/db$run" --words "$words" --rules "$rules" --work "$scratch/work" > "$scratch/log$run"
  end=$(date +%s.%N)
  tail -n 1 "$scratch/log$run"
  echo "  wall: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
done

echo "== same bytes from both runs"
same=yes
for f in "$scratch"/db1/*; do
  cmp -s "$f" "$scratch/db2/$(basename "$f")" || { echo "  differs: $(basename "$f")"; same=no; }
done
echo "  identical: $same"

echo "== database sizes"
for n in 1 2 3 4 5; do
  ind=$(stat -c %s "$scratch/db1/DIFONES$n.IND")
  dif=$(stat -c %s "$scratch/db1/DIFONES$n.DIF")
  secs=$(awk "BEGIN { printf \"%.1f\", $dif / 11025 }")
  echo "  DIFONES$n: $((ind / 15)) units, .IND $ind bytes, .DIF $dif bytes ($secs s of sound)"
done

echo "== coverage of $words"
status=0
for n in 1 2 3 4 5; do
  echo "-- DIFONES$n"
  "$builder" --check "$words" --rules "$rules" --db "$scratch/db1/DIFONES$n" \
    ${letters:+--letters "$letters"} || status=1
done
[ -d "$staged" ] && echo "(the staged databases are in $staged)"
exit $status
