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
duration (the stressed position of the intonation pattern); a word without one
(a short or function word) counts as right when it has one vowel.

Known espeak slips are listed in that script, with one more below, and counted
corrected (the figure without the corrections is printed too).

  bench/tts/quality.py [--count 500] [--seed 1252] [--show 40] [--kalimo build/bin/kalimo]
                       [--cache espeak.json]
"""

import concurrent.futures
import glob
import os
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



def _silent_h(word, tokens):
    # haxixe: the h of Portuguese is silent ([aˈʃiʃi]); espeak-ng reads it as the strong r.
    if word.lower().startswith("h") and tokens[:1] == ["R"]:
        return tokens[1:]
    return None


common.KNOWN_SLIPS.append(("initial h read as the strong r (haxixe)", _silent_h))


def reduce_pho(names):
    """Token list and index of the stressed vowel token, from names with ">" on the stressed one."""
    tokens, stress = [], None
    for name in names.split():
        if name.startswith(">"):
            name = name[1:]
            stress = len(tokens)
        if name in GLIDES and name.endswith("@") and tokens and common.is_vowel(tokens[-1]):
            tokens[-1] = tokens[-1].rstrip("~") + "~"
        tokens.extend(NAMES.get(name, [name]))
    return common.normalise(tokens), stress


def names_of(lines):
    """The phonemes of `kalimo pho` lines, the one with the pitch target at 80 % of it marked ">"."""
    out = []
    for line in lines:
        parts = line.split()
        if not parts or line.startswith(";") or parts[0] == "_":
            continue
        out.append((">" if len(parts) >= 4 and parts[2] == "80" else "") + parts[0])
    return " ".join(out)


def run_ours(kalimo, words):
    def one(word):
        r = subprocess.run([kalimo, "pho", word], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"kalimo pho failed: {r.stderr.strip()}")
        return word, names_of(r.stdout.splitlines())

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        return dict(pool.map(one, words))


def main():
    ap = common.argument_parser(__doc__, count=500)
    ap.add_argument("--kalimo", help="the kalimo program (default: the newest build*/bin/kalimo)")
    args = ap.parse_args()

    if not shutil.which("espeak-ng"):
        sys.exit("espeak-ng is not installed (apt-get install espeak-ng)")
    kalimo = args.kalimo or (sorted(glob.glob(os.path.join(ROOT, "build*", "bin", "kalimo")), key=os.path.getmtime) or [None])[-1]
    if not kalimo:
        sys.exit("no kalimo program: build first (bash tools/setup.sh)")
    words = common.sample_words(args.words, args.count, args.seed)

    mine = run_ours(kalimo, words)
    theirs = common.espeak(words, args.cache)

    common.report([common.evaluate(words, mine, theirs, use_slips, reduce_pho) for use_slips in (False, True)],
                  args.show)

if __name__ == "__main__":
    main()
