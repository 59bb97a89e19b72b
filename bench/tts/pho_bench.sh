#!/usr/bin/env bash
# The Portuguese engine's front end beside espeak-ng, on the same texts:
#   1. instructions of the whole process for a 200-word text: `kalimo pho TEXT`
#      against `espeak-ng -v pt-br -q -x TEXT` (valgrind's count, so the figure is
#      the same on every machine);
#   2. time of `kalimo pho` on texts of 12 500 to 100 000 characters, to show that
#      it grows in proportion to the text, and on 100 000 characters that make one
#      number or one word (espeak-ng on the longest text for scale).
# The texts are words of the Brazilian word list drawn with a fixed seed, in
# sentences with commas, numbers and an abbreviation.
#
#   bench/tts/pho_bench.sh [build/bin/kalimo]
set -euo pipefail
cd "$(dirname "$0")/../.."
kalimo=${1:-build/bin/kalimo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys
words = [w.strip() for w in open("/usr/share/dict/brazilian", encoding="utf-8") if w.strip() and "'" not in w]
rng = random.Random(1252)
def text(count):
    out = []
    for i in range(count):
        w = rng.choice(words)
        if i % 12 == 0:
            w = w.capitalize()
        if i % 25 == 7:
            w = f"{rng.randint(2, 1999)} {w}"
        if i % 40 == 20:
            w = f"Sr. {w}"
        out.append(w + ("." if i % 12 == 11 else "," if i % 6 == 5 else ""))
    return " ".join(out)
open(f"{sys.argv[1]}/200.txt", "w", encoding="utf-8").write(text(200))
long = text(20000)
for n in (12500, 25000, 50000, 100000):
    cut = long[:n]
    open(f"{sys.argv[1]}/{n}.txt", "w", encoding="utf-8").write(cut[:cut.rfind(" ")])
# Texts that read as one long number and as one long word.
open(f"{sys.argv[1]}/number.txt", "w").write("1" * 100000)
open(f"{sys.argv[1]}/word.txt", "w").write("casas" * 20000)
PY

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
short=$(cat "$work/200.txt")
ours=$(instructions "$kalimo" pho "$short")
peer=$(instructions espeak-ng -v pt-br -q -x "$short")
echo "200 words ($(wc -c < "$work/200.txt") bytes), instructions of the whole process:"
echo "  kalimo pho        $ours"
echo "  espeak-ng -q -x   $peer"
python3 -c "print(f'  ratio kalimo / espeak-ng = {$ours / $peer:.4f} (1/{$peer / $ours:.1f})')"

echo "time by text length (best of 5 runs):"
best() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
runs = []
for _ in range(5):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
    runs.append(time.perf_counter() - t)
print(f"{min(runs) * 1000:.1f}")
PY
}
for n in 12500 25000 50000 100000; do
  ms=$(best "$kalimo" pho "$(cat "$work/$n.txt")")
  python3 -c "print(f'  {$n:6d} characters  kalimo pho {$ms:8.1f} ms  ({$ms / $n * 1000:.2f} ms per 1000)')"
done
for kind in number word; do
  ms=$(best "$kalimo" pho "$(cat "$work/$kind.txt")")
  echo "  100000 characters of one $kind: kalimo pho $ms ms"
done
ms=$(best espeak-ng -v pt-br -q -x -f "$work/100000.txt")
echo "  100000 characters  espeak-ng -q -x $ms ms"
