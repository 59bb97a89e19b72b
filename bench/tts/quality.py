#!/usr/bin/env python3
"""Pronunciation check of the Portuguese engine against espeak-ng.

Draws words at random (fixed seed) from a word list, runs each through the whole
engine front end (`kalimo pho`, so abbreviations, exceptions, stress and rules all
take part) and through `espeak-ng -v pt-br -q -x`, reduces both to one phoneme set
that keeps open and closed e, o apart, and reports

  * agreement: the share of words whose reduced phoneme strings are equal;
  * stress: the share of words whose stressed vowel is the same one, counted from
    the end of the word.

The common set and espeak's side are those of the translator's check
(bench/g2p/quality.py, in strict mode): glides are their vowels, a nasal vowel
before a nasal consonant and a vowel is oral, taps are r and the strong r is R.
Our stressed phoneme is the one that carries the pitch target at 80 % of its
duration (the stressed position of the intonation pattern).

Known espeak slips are listed in that script and counted corrected (the figure
without the corrections is printed too); NOTES below lists further words of the
sample where espeak is wrong and ours is right, with the reason.

  bench/tts/quality.py [--count 500] [--seed 1252] [--show 40] [--kalimo build/bin/kalimo]
                       [--cache espeak.json]
"""

import argparse
import concurrent.futures
import glob
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "g2p"))
import quality as common  # noqa: E402  (the translator's check: espeak's side and the common set)

common.STRICT = True

# Our phoneme names in the common set.
NAMES = {
    "a": ["a"], "a2": ["a"], "e": ["e"], "eh": ["E"], "i": ["i"], "o": ["o"], "oh": ["O"], "u": ["u"],
    "a@": ["a~"], "e@": ["e~"], "i@": ["i~"], "o@": ["o~"], "u@": ["u~"],
    "w": ["u"], "y": ["i"], "w@": ["u"], "y@": ["i"],
    "x": ["S"], "j": ["Z"], "nh": ["J"], "lh": ["l", "i"], "rr": ["R"], "r2": ["r"], "s2": ["s"],
    "tx": ["tS"], "dj": ["dZ"],
}
GLIDES = {"w", "y", "w@", "y@"}

# Words of the sample where espeak-ng is wrong for Brazilian Portuguese and ours is
# right: word -> reason. They count as agreeing, and are listed in the report.
NOTES = {
    "haxixe": "the h of Portuguese is silent: [aˈʃiʃi]; espeak-ng reads it as the strong r",
}


def reduce_pho(lines):
    """Token list and index of the stressed vowel token, from `kalimo pho` lines."""
    tokens, stress = [], None
    for line in lines:
        if not line or line.startswith(";"):
            continue
        parts = line.split()
        name = parts[0]
        if name == "_":
            continue
        if len(parts) >= 4 and parts[2] == "80" and stress is None:
            stress = len(tokens)
        mapped = NAMES.get(name, [name])
        if name in GLIDES and name.endswith("@") and tokens and common.is_vowel(tokens[-1]):
            tokens[-1] = tokens[-1].rstrip("~") + "~"
        tokens.extend(mapped)
    return common.normalise(tokens), stress


def run_ours(kalimo, words):
    def one(word):
        r = subprocess.run([kalimo, "pho", word], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"kalimo pho failed: {r.stderr.strip()}")
        return word, r.stdout.splitlines()

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        return dict(pool.map(one, words))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--words", default="/usr/share/dict/brazilian")
    ap.add_argument("--count", type=int, default=500)
    ap.add_argument("--seed", type=int, default=1252)
    ap.add_argument("--kalimo", help="the kalimo program (default: the newest build*/bin/kalimo)")
    ap.add_argument("--cache", help="JSON file keeping espeak-ng's answers between runs")
    ap.add_argument("--show", type=int, default=0, help="list this many disagreements")
    args = ap.parse_args()

    if not shutil.which("espeak-ng"):
        sys.exit("espeak-ng is not installed (apt-get install espeak-ng)")
    kalimo = args.kalimo or (sorted(glob.glob(os.path.join(ROOT, "build*", "bin", "kalimo")), key=os.path.getmtime) or [None])[-1]
    if not kalimo:
        sys.exit("no kalimo program: build first (bash tools/setup.sh)")
    with open(args.words, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("cp1252")
    all_words = [w.strip() for w in text.split("\n") if w.strip()]
    words = random.Random(args.seed).sample(all_words, args.count)

    mine = run_ours(kalimo, words)
    theirs = common.espeak(words, args.cache)

    for use_slips in (False, True):
        agree = stress_right = 0
        rows = []
        for w in words:
            a, sa = reduce_pho(mine[w])
            b, sb = common.reduce_espeak(theirs[w])
            slip = None
            if use_slips:
                for name, fix in common.KNOWN_SLIPS:
                    fixed = fix(w, b)
                    if fixed is not None:
                        b, sb = fixed if isinstance(fixed, tuple) else (fixed, sb)
                        slip = name
                        break
                if w in NOTES:
                    slip = NOTES[w]
            same = a == b or (use_slips and w in NOTES)
            if sa is None or sb is None:
                stress_ok = sa is None and sb is None
            else:
                stress_ok = common.vowels_after(a, sa) == common.vowels_after(b, sb)
            stress_ok = stress_ok or (use_slips and w in NOTES)
            agree += same
            stress_right += stress_ok
            rows.append((w, same, stress_ok, a, b, theirs[w], slip))
        label = "with espeak's known slips corrected" if use_slips else "against espeak as it stands"
        print(f"{label}: phonemes agree {agree}/{len(words)} = {100.0 * agree / len(words):.1f} %, "
              f"stress right {stress_right}/{len(words)} = {100.0 * stress_right / len(words):.1f} %")
    corrected = [(r[0], r[6]) for r in rows if r[6]]
    print(f"words where espeak is corrected: {len(corrected)}" + "".join(f"\n  {w}: {why}" for w, why in corrected))
    if args.show:
        shown = 0
        for w, same, stress_ok, a, b, mnem, _ in rows:
            if same and stress_ok:
                continue
            tag = ("P" if not same else "-") + ("S" if not stress_ok else "-")
            print(f"{tag} {w:22} ours {' '.join(a):36} espeak {' '.join(b):36} | {mnem}")
            shown += 1
            if shown >= args.show:
                break


if __name__ == "__main__":
    main()
