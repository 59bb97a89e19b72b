#!/usr/bin/env python3
"""Pronunciation check of our letter-to-sound rules against espeak-ng.

Draws words at random (fixed seed) from a word list, translates each with our rule
and exception files (through kalimo-g2p) and with `espeak-ng -v pt-br -q -x`,
reduces both to one phoneme set and reports

  * agreement: the share of words whose reduced phoneme strings are equal;
  * stress: the share of words whose stressed vowel is the same one, counted from
    the end of the word (a one-vowel word, which the translator leaves unmarked
    on purpose, counts as right when it carries no mark).

The common phoneme set keeps apart everything a listener hears as different, and
drops only what is spelling-free detail:
  * open and closed e, o are different vowels (our plain e o are open, e^ o^
    closed; espeak's E O open, e o closed); espeak's reduced unstressed a (&) is a;
  * glides are their vowels (y j I -> i, w U -> u): hiatus or diphthong is a
    question of syllables, checked by the stress figure;
  * a nasal e, i, o, u before a nasal consonant and a vowel is oral (a light,
    predictable nasality that espeak writes in a few words only); a nasal a there
    stays nasal: Brazilians say cama, ano, banana with the closed nasal [ɐ̃] of the
    stressed syllable, a different vowel from the open [a];
  * espeak's nasal codas (N, m before a consonant, the I of eIN) become the
    vowel's nasality; word-final eIN is e~ i like our e~y;
  * taps r * R are r, the strong x is our rr; secondary stress, epenthetic @,
    syllable marks are dropped.

Known espeak slips (KNOWN_SLIPS below: a few documented patterns where espeak is
wrong for Brazil) are counted with espeak corrected; the figures without the
corrections are printed too.

With --loose, open and closed e, o count as one vowel each and a nasal a before
a nasal consonant as oral: an older, flattering figure, kept for comparison only.

Words where ours is right and espeak-ng wrong (ESPEAK_WRONG below, each with the
reason) count as agreeing and are listed, so the figure never hides them.

  bench/g2p/quality.py [--count 600] [--seed 1252] [--loose] [--show 40]
  bench/g2p/quality.py --words bench/g2p/trap_words.txt --count 0 --show 99
                       [--tool build/bench/g2p/kalimo-g2p] [--cache espeak.json]

The word list (default /usr/share/dict/brazilian, Debian's wbrazilian) is read as
UTF-8, else as code page 1252. Without --tool the newest build*/bench/g2p/kalimo-g2p
is used, or the translator is compiled into a temporary directory for the run.
"""

import argparse
import atexit
import concurrent.futures
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

VOWELS = set("aeiou")


def is_vowel(token):
    return token[:1].lower() in VOWELS

# Where espeak-ng 1.51 is known to be wrong for Brazilian Portuguese. Each entry:
# a name and a function that, for a word it concerns, returns espeak's reduced
# phonemes put right (and the stressed token where that moves), else None.
# Keep this list short and documented; everything else is fixed in the rules.
ACCENTED = set("áéíóúâêô")


def _posttonic_e(word, tokens):
    # área, óleo, mediterrâneo: an unstressed e in hiatus after the stressed
    # syllable is [i] in Brazil (ˈa.ɾja); espeak keeps [e].
    w = word.lower()
    if not any(ch in ACCENTED for ch in w[:-3]) or not w.rstrip("s")[-2:] in ("ea", "eo"):
        return None
    k = len(tokens) - (2 if tokens[-1] == "s" else 1) - 1
    if k >= 0 and tokens[k] == "e":
        return tokens[:k] + ["i"] + tokens[k + 1:]
    return None


def _coda_l(word, tokens):
    # escolto, fúlgido, sol, futebol: espeak sometimes keeps a closing l as [l];
    # Brazilians say [w] there, as espeak itself does in alto, falso, papel.
    out = list(tokens)
    for k in range(len(out) - 1):
        if out[k] == "l" and k > 0 and is_vowel(out[k - 1]) and not is_vowel(out[k + 1]):
            out[k] = "u"
    if len(out) > 1 and out[-1] == "l" and is_vowel(out[-2]):
        out[-1] = "u"
    return out if out != tokens else None


def _silent_u_nguir(word, tokens):
    # distinguir, extinguir: the u before e, i is silent (it never carried a
    # diaeresis); espeak says [gw].
    w = word.lower()
    if not any(stem in w for stem in ("distingu", "extingu")):
        return None
    out = list(tokens)
    for k in range(len(out) - 2):
        if out[k] == "g" and out[k + 1] == "u" and out[k + 2].rstrip("~") in ("e", "i"):
            return out[:k + 1] + out[k + 2:]
    return None


def _muito(word, tokens):
    # muito: espeak writes [mwĩtu]; Brazilians say [mũj̃tu].
    if word.lower() not in ("muito", "muita", "muitos", "muitas"):
        return None
    return ["m", "u~", "i"] + tokens[3:], 1


KNOWN_SLIPS = [
    ("post-tonic e in hiatus (área)", _posttonic_e),
    ("closing l kept as l (escolto, sol)", _coda_l),
    ("silent u of distinguir, extinguir", _silent_u_nguir),
    ("muito", _muito),
]


# Words of the samples where our rules are right and espeak-ng 1.51 is wrong for
# Brazil, each with the reason: they count as agreeing and are always listed.
_EPENTHETIC = "Brazilians close a final consonant of a loanword with [i]; espeak-ng stops on the consonant"
ESPEAK_WRONG = {
    "web": _EPENTHETIC, "internet": _EPENTHETIC, "link": _EPENTHETIC, "backup": _EPENTHETIC,
    "chat": "said [ˈʃɛtʃi] in Brazil; espeak-ng reads [ʃatʃ] from the letters",
    "drive": _EPENTHETIC, "app": "said [ˈɛpi]; espeak-ng reads [ap]",
    "download": "said [dawnˈlowdʒi] (ours drops the n); espeak-ng stops on the d",
    "upload": "said [apiˈlowdʒi]; espeak-ng stops on the d",
    "software": "the -ware is [wɛʁ]; espeak-ng drops the r and closes the e",
    "hardware": "the h is [h] ~ [x] and -ware [wɛʁ]; espeak-ng keeps an English h and drops the r",
    "email": "said [iˈmejw]; espeak-ng reads e-ma-il in three syllables",
    "online": "said [õˈlajni]; espeak-ng ends on a nasal [aj̃]",
    "offline": "said [ɔfiˈlajni]; espeak-ng ends on a nasal [aj̃]",
    "browser": "said [ˈbrawzeʁ]; espeak-ng reads brou-sér",
    "wifi": "said [wajˈfaj]; espeak-ng reads [wiˈfi] from the letters",
}


# ---- our phonetic string ------------------------------------------------------------

STRICT = True   # --loose clears it: open and closed e, o merged


def reduce_ours(phonetic):
    """Token list and index of the stressed vowel token (or None, or 'many')."""
    s = phonetic.replace("[", "").replace("]", "").replace("/", "").replace(" ", "")
    tokens, stress = [], []
    i = 0
    while i < len(s):
        c = s[i]
        three, two = s[i:i + 3], s[i:i + 2]
        if c == "_":
            tokens.append("_" + s[i + 1:i + 2])
            i += 2
            continue
        if three == "tch":
            tokens.append("tS"); i += 3; continue
        if two == "dj":
            tokens.append("dZ"); i += 2; continue
        if two == "nh":
            tokens.append("J"); i += 2; continue
        if two == "rr":
            tokens.append("R"); i += 2; continue
        if c.lower() in VOWELS:
            v = c.lower()
            i += 1
            mark = s[i] if i < len(s) and s[i] in "^~" else ""
            if mark:
                i += 1
            if mark == "~":
                v += "~"
            elif STRICT and v in "eo" and not mark:
                v = v.upper()   # written without ^: open
            if c.isupper():
                stress.append(len(tokens))
            tokens.append(v)
            continue
        if c in "wW":
            tokens.append("u"); i += 1; continue
        if c in "yY":
            tokens.append("i"); i += 1; continue
        mapping = {"x": "S", "j": "Z", "c": "k", "q": "k"}
        tokens.append(mapping.get(c, c))
        i += 1
    return normalise(tokens), (stress[0] if len(stress) == 1 else ("many" if stress else None))


# ---- espeak's mnemonics -------------------------------------------------------------

def reduce_espeak(mnemonics):
    s = mnemonics.strip().replace(",", "").replace("@-", "").replace("@", "").replace(";", "")
    s = s.replace("#", "").replace("/", "").replace(":", "")
    tokens, glides, stress_at, pending = [], [], None, False

    def add(token, glide=False):
        tokens.append(token)
        glides.append(glide)

    def nasal_coda(at_end):
        # A nasal coda makes the vowel before it nasal; espeak's "eI" + coda is e~
        # (e~ i at the end of the word, like our e~y).
        if len(tokens) >= 2 and glides[-1] and tokens[-1] == "i" and tokens[-2].rstrip("~").lower() == "e":
            tokens.pop()
            glides.pop()
            tokens[-1] = "e~"
            if at_end:
                add("i", True)
        elif tokens and is_vowel(tokens[-1]):
            tokens[-1] = tokens[-1].rstrip("~") + "~"

    i = 0
    while i < len(s):
        c = s[i]
        two = s[i:i + 2]
        if c == "'":
            pending = True; i += 1; continue
        if two in ("tS", "dZ"):
            add(two); i += 2; continue
        if two == "n^":
            add("J"); i += 2; continue
        if two == "l^":
            add("l"); add("i", True); i += 2; continue
        if c in "aeiouAEIOU&":
            v = {"&": "a", "A": "a", "E": "e", "O": "o", "I": "i", "U": "u"}.get(c, c)
            if STRICT and c in "EO":
                v = c
            # I and U right after a vowel are glides; the vowel before takes the stress.
            glide = c in "IU" and bool(tokens) and is_vowel(tokens[-1])
            i += 1
            if i < len(s) and s[i] == "~":
                i += 1
                if glide:
                    tokens[-1] = tokens[-1].rstrip("~") + "~"   # the diphthong is nasal
                else:
                    v += "~"
            if pending and not glide:
                stress_at = len(tokens)
                pending = False
            add(v, glide)
            continue
        if c in "yjw":
            add("u" if c == "w" else "i", True); i += 1; continue
        if c == "N":
            nasal_coda(s[i + 1:].strip() in ("", "s"))
            i += 1
            continue
        if c == "m" and tokens and is_vowel(tokens[-1]) and i + 1 < len(s) and s[i + 1] in "pb":
            nasal_coda(False)
            i += 1
            continue
        add({"*": "r", "R": "r", "x": "R"}.get(c, c))
        i += 1
    return normalise(tokens), stress_at


def normalise(tokens):
    """Rules shared by both sides (allophonic nasality before a nasal consonant)."""
    out = list(tokens)
    for k in range(len(out) - 2):
        if out[k].endswith("~") and out[k + 1] in ("m", "n", "J") and is_vowel(out[k + 2]) and \
                not (STRICT and out[k] == "a~"):
            out[k] = out[k][:-1]
    return out


def vowels_after(tokens, index):
    return sum(1 for t in tokens[index + 1:] if is_vowel(t))


# ---- running ------------------------------------------------------------------------------

def find_tool(path):
    if path:
        return path
    found = sorted(glob.glob(os.path.join(ROOT, "build*", "bench", "g2p", "kalimo-g2p")), key=os.path.getmtime)
    if found:
        return found[-1]
    # Build it on the spot: the translator needs nothing but itself and the code page.
    where = tempfile.mkdtemp(prefix="kalimo-g2p-")
    atexit.register(shutil.rmtree, where, True)
    out = os.path.join(where, "kalimo-g2p")
    sources = ["bench/g2p/g2p_dump.cpp", "src/diphone/translator.cpp", "src/diphone/units.cpp",
               "src/platform/codepage.cpp"]
    subprocess.run(["c++", "-std=c++20", "-O2", "-I", os.path.join(ROOT, "src"), "-o", out] +
                   [os.path.join(ROOT, f) for f in sources], check=True)
    return out


def ours(tool, rules, exceptions, words):
    res = subprocess.run([tool, rules, exceptions], input="\n".join(words) + "\n", capture_output=True,
                         text=True, check=True)
    out = {}
    for line in res.stdout.splitlines():
        word, _, phonetic = line.partition("\t")
        out[word] = phonetic
    return out


def espeak(words, cache_path):
    cache = {}
    if cache_path and os.path.exists(cache_path):
        with open(cache_path, encoding="utf-8") as f:
            cache = json.load(f)
    todo = [w for w in words if w not in cache]

    def one(word):
        r = subprocess.run(["espeak-ng", "-v", "pt-br", "-q", "-x", word], capture_output=True, text=True)
        return word, r.stdout.strip()

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for word, mnem in pool.map(one, todo):
            cache[word] = mnem
    if cache_path and todo:
        with open(cache_path, "w", encoding="utf-8") as f:
            json.dump(cache, f, ensure_ascii=False, indent=0)
    return {w: cache[w] for w in words}


def evaluate(words, mine, theirs, use_slips, reduce_mine=None):
    """One row per word; `reduce_mine` reads our side (default: the translator's string,
    whose words in ESPEAK_WRONG count as agreeing)."""
    own_translator = reduce_mine is None
    reduce_mine = reduce_mine or reduce_ours
    results = []
    for w in words:
        a, sa = reduce_mine(mine[w])
        b, sb = reduce_espeak(theirs[w])
        slip = None
        if use_slips:
            for name, fix in KNOWN_SLIPS:
                fixed = fix(w, b)
                if fixed is not None:
                    b, sb = fixed if isinstance(fixed, tuple) else (fixed, sb)
                    slip = name
                    break
        same = a == b
        one_vowel = sum(1 for ch in w.lower() if ch in "aeiouáéíóúâêôãõàü") <= 1
        if sa is None:
            stress_ok = one_vowel
        elif sa == "many" or sb is None:
            stress_ok = False
        else:
            stress_ok = vowels_after(a, sa) == vowels_after(b, sb)
        if own_translator and not (same and stress_ok) and w in ESPEAK_WRONG:
            same, stress_ok, slip = True, True, "espeak-ng wrong: " + ESPEAK_WRONG[w]
        results.append((w, same, stress_ok, a, b, mine[w], theirs[w], slip))
    return results


def sample_words(path, count, seed):
    """`count` words of the list at `path` (UTF-8, else code page 1252), drawn with `seed`;
    0 gives every word, in order."""
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("cp1252")
    all_words = [w.strip() for w in text.split("\n") if w.strip()]
    return all_words if count == 0 else random.Random(seed).sample(all_words, count)


def argument_parser(description, count=600):
    """The options every quality check takes: the sample, the espeak cache, the listing."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    ap = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--words", default="/usr/share/dict/brazilian")
    ap.add_argument("--count", type=int, default=count, help="words drawn; 0: every word of the list, in order")
    ap.add_argument("--seed", type=int, default=1252)
    ap.add_argument("--cache", help="JSON file keeping espeak-ng's answers between runs")
    ap.add_argument("--show", type=int, default=0, help="list this many disagreements")
    return ap


def main():
    ap = argument_parser(__doc__)
    ap.add_argument("--rules", default=os.path.join(ROOT, "voices", "diphone", "regras.rgr"))
    ap.add_argument("--exceptions", default=os.path.join(ROOT, "voices", "diphone", "portug.exc"))
    ap.add_argument("--tool", help="kalimo-g2p (default: the newest build*/bench/g2p/kalimo-g2p, else built now)")
    ap.add_argument("--loose", action="store_true",
                    help="merge open and closed e, o and the nasal a before m, n, nh (flattering)")
    args = ap.parse_args()
    global STRICT
    STRICT = not args.loose

    if not shutil.which("espeak-ng"):
        sys.exit("espeak-ng is not installed (apt-get install espeak-ng)")
    words = sample_words(args.words, args.count, args.seed)

    tool = find_tool(args.tool)
    mine = ours(tool, args.rules, args.exceptions, words)
    theirs = espeak(words, args.cache)

    report([evaluate(words, mine, theirs, use_slips) for use_slips in (False, True)], args.show)


def report(both, show):
    """Prints the figures without and with the slips corrected, then `show` disagreements."""
    for results, use_slips in zip(both, (False, True)):
        agree = sum(r[1] for r in results)
        stress = sum(r[2] for r in results)
        together = sum(r[1] and r[2] for r in results)
        label = "with the known espeak slips corrected" if use_slips else "against espeak as it stands"
        n = len(results)
        print(f"{label} ({'strict' if STRICT else 'loose'}): phonemes agree {agree}/{n} = {100.0 * agree / n:.1f} %, "
              f"stress right {stress}/{n} = {100.0 * stress / n:.1f} %, "
              f"both {together}/{n} = {100.0 * together / n:.1f} %")
    slipped = [(r[0], r[7]) for r in results if r[7]]
    print(f"words of the sample that a known slip concerns: {len(slipped)}" +
          "".join(f"\n  {w}: {name}" for w, name in slipped))
    shown = 0
    for w, same, stress_ok, a, b, phon, mnem, slip in results:
        if shown >= show:
            break
        if same and stress_ok:
            continue
        tag = ("P" if not same else "-") + ("S" if not stress_ok else "-")
        print(f"{tag} {w:24} ours {' '.join(a):40} espeak {' '.join(b):40} | {phon}  {mnem}")
        shown += 1


if __name__ == "__main__":
    main()
