#!/usr/bin/env python3
"""Word agreement of the Portuguese engine and of espeak-ng with a table of careful
Brazilian transcriptions (bench/tts/words.tsv, written for this check).

Both sides are read as in bench/tts/quality.py (`kalimo pho` for ours, `espeak-ng -v pt-br
-q -x` for the peer) and reduced to the same phoneme set; a word is right when its sounds
equal the table's and its stressed vowel is the table's, counted from the end of the word.
Figures per section of the table, then the total, then the words either side gets wrong.
With --goal, ends with 1 when fewer than that percentage of the table is fully right.

  bench/tts/word_table.py [--table bench/tts/words.tsv] [--kalimo build/bin/kalimo] [--show 99] [--goal 95]
"""

import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
import importlib.util  # noqa: E402

# Our side, and through it espeak's side and the common set (bench/g2p/quality.py).
_spec = importlib.util.spec_from_file_location("tts_quality", os.path.join(HERE, "quality.py"))
quality = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(quality)

common = quality.common


def read_table(path):
    """[(section, word, tokens, stressed index)] from the table."""
    rows, section = [], ""
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("## "):
            section = line[3:].strip()
            continue
        if line.startswith("#"):
            continue
        if not line.strip():
            continue
        word, sounds = line.split("\t")
        tokens, stress = [], None
        for t in sounds.split():
            if t.startswith("'"):
                stress, t = len(tokens), t[1:]
            tokens.append(t)
        rows.append((section, word, common.normalise(tokens), stress))
    return rows


def right(reduced, truth, truth_stress):
    tokens, stress = reduced
    if tokens != truth:
        return False
    if stress is None:   # a word left unstressed counts as right when it has one vowel
        return sum(1 for t in truth if common.is_vowel(t)) <= 1
    return common.vowels_after(tokens, stress) == common.vowels_after(truth, truth_stress)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--table", default=os.path.join(HERE, "words.tsv"))
    ap.add_argument("--kalimo")
    ap.add_argument("--show", type=int, default=99, help="list this many words that either side gets wrong")
    ap.add_argument("--goal", type=float, help="fail below this percentage of words fully right")
    args = ap.parse_args()
    kalimo = args.kalimo or (sorted(glob.glob(os.path.join(ROOT, "build*", "bin", "kalimo")), key=os.path.getmtime) or [None])[-1]
    if not kalimo:
        sys.exit("no kalimo program: build first (bash tools/setup.sh)")
    rows = read_table(args.table)
    words = [r[1] for r in rows]
    mine = quality.run_ours(kalimo, words)
    theirs = common.espeak(words, None)

    sections, wrong = {}, []
    for section, word, truth, stress in rows:
        a = quality.reduce_pho(mine[word])
        b = common.reduce_espeak(theirs[word])
        ok_a, ok_b = right(a, truth, stress), right(b, truth, stress)
        s = sections.setdefault(section, [0, 0, 0])
        s[0] += 1
        s[1] += ok_a
        s[2] += ok_b
        if not (ok_a and ok_b):
            wrong.append((word, ok_a, ok_b, truth, stress, a, b))
    print(f"word table {os.path.relpath(args.table, ROOT)}: {len(rows)} words, fully right (sounds and stress)")
    print(f"  {'':52} {'kalimo':>12} {'espeak-ng':>12}")
    for name, (n, a, b) in list(sections.items()) + [("all", [sum(v[i] for v in sections.values()) for i in range(3)])]:
        print(f"  {name[:52]:52} {a:4d}/{n:<3d} {100.0 * a / n:3.0f}% {b:4d}/{n:<3d} {100.0 * b / n:3.0f}%")

    def show(tokens, stress):
        return " ".join(("'" if k == stress else "") + t for k, t in enumerate(tokens))

    for word, ok_a, ok_b, truth, stress, a, b in wrong[:args.show]:
        print(f"  {'-' if ok_a else 'K'}{'-' if ok_b else 'E'} {word:12} table {show(truth, stress):28} "
              f"kalimo {show(*a):28} espeak-ng {show(*b)}")

    if args.goal is not None:
        share = 100.0 * sum(v[1] for v in sections.values()) / len(rows)
        if share < args.goal:
            sys.exit(f"goal missed: {share:.1f}% of the table fully right, goal {args.goal:g}%")


if __name__ == "__main__":
    main()
