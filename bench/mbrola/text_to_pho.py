#!/usr/bin/env python3
"""Phoneme lines for a Portuguese text, for the synthesizer benchmarks.

    text_to_pho.py TEXT_FILE > OUT.pho

When the program's own front end is built (`kalimo pho`), the benchmarks use it; this
stand-in lets the synthesizer be measured on its own: the pt-br voice of espeak-ng
transcribes the text, the transcription is mapped onto our phoneme names, and each
phoneme gets a plain duration and each word a rise on its stressed vowel over a
falling phrase line."""
import subprocess
import sys

VOWELS = {"a": "a", "&": "a2", "e": "e", "E": "eh", "i": "i", "o": "o", "O": "oh", "u": "u",
          "&~": "a@", "e~": "e@", "i~": "i@", "o~": "o@", "u~": "u@"}
DIPHTHONGS = {"eI": ["e", "y"], "eU": ["e", "w"], "aI": ["a", "y"], "aU": ["a", "w"], "&U~": ["a@", "w@"],
              "oI~": ["o@", "y@"], "OI": ["oh", "y"], "EU": ["eh", "w"], "oI": ["o", "y"], "EI": ["eh", "y"],
              "uI": ["u", "y"], "iU": ["i", "w"], "&~y": ["a@", "y@"]}
CONSONANTS = {"p": "p", "b": "b", "t": "t", "d": "d", "tS": "tx", "dZ": "dj", "k": "k", "g": "g", "f": "f",
              "v": "v", "s": "s", "z": "z", "S": "x", "Z": "j", "m": "m", "n": "n", "n^": "nh", "l": "l",
              "l^": "lh", "r": "r", "R": "r", "x": "rr", "r-": "r2", "s#": "s2", "h": "rr", "*": "r", "w": "w"}
DURATION = {"vowel": 85, "stressed": 150, "consonant": 65, "pause": 180}


def words_of(text):
    out = subprocess.run(["espeak-ng", "-v", "pt-br", "-q", "-x", "--sep= "], input=text, capture_output=True,
                         text=True, check=True).stdout
    for clause in out.splitlines():
        words = [w.split() for w in clause.split("  ") if w.strip()]
        if words:
            yield words


def phones_of(word):
    """(name, is_vowel, stressed) for the mnemonics of one word."""
    phones = []
    stress = False
    for m in word:
        if m in ("'", ","):
            stress = m == "'"
            continue
        primary = m.startswith("'")
        m = m.lstrip("',")
        stress = stress or primary
        prev_vowel = bool(phones) and phones[-1][1]
        if m == "N" and phones and phones[-1][1]:
            name = phones[-1][0]
            phones[-1] = (name if name.endswith("@") else {"a": "a@", "a2": "a@", "e": "e@", "i": "i@", "o": "o@",
                                                           "u": "u@"}.get(name, name), True, phones[-1][2])
            continue
        if m in DIPHTHONGS:
            first, second = DIPHTHONGS[m]
            phones.append((first, True, stress))
            phones.append((second, False, False))
        elif m in VOWELS:
            phones.append((VOWELS[m], True, stress))
        elif m in ("y", "j", "I", "U", "w"):
            glide = "w" if m in ("U", "w") else "y"
            phones.append((glide, False, False) if prev_vowel else ("u" if glide == "w" else "i", True, stress))
        elif m in CONSONANTS:
            phones.append((CONSONANTS[m], False, False))
        else:
            continue
        stress = False
    return phones


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    print("_ 200")
    for clause in words_of(text):
        n = len(clause)
        for w, word in enumerate(clause):
            base = 120 - 25 * w / max(1, n - 1)  # the phrase falls
            phones = phones_of(word)
            print(";", " ".join(word))
            for i, (name, vowel, stressed) in enumerate(phones):
                d = DURATION["stressed" if stressed else "vowel" if vowel else "consonant"]
                if stressed:
                    print(f"{name} {d} 20 {base:.0f} 80 {base * 1.2:.0f}")
                elif vowel and i == len(phones) - 1:
                    print(f"{name} {d} 50 {base * 0.95:.0f}")
                else:
                    print(f"{name} {d}")
        print(f"_ {DURATION['pause']}")


if __name__ == "__main__":
    main()
