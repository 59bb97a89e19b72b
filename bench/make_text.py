#!/usr/bin/env python3
# A text for the memory and cost benches, made from /usr/share/dict/brazilian with a
# fixed seed: words in sentences of 4 to 12 words, some with a comma, so that every
# word is spoken. WORDS counts words of at most five letters (a text given as one
# argument must stay under Linux's 128 KB); bytes:N makes about N bytes of words of
# any length.
#
#   bench/make_text.py WORDS|bytes:N FILE
import random, sys
spec, path = sys.argv[1], sys.argv[2]
by_bytes = spec.startswith("bytes:")
words = [w for w in open("/usr/share/dict/brazilian", encoding="utf-8").read().split()
         if w.isalpha() and (by_bytes or len(w) <= 5)]
rng = random.Random(20261218)
limit = int(spec.split(":")[-1])
out, count, size, sentence = [], 0, 0, []
def flush(mark):
    global size
    if sentence:
        s = " ".join(sentence) + mark
        out.append(s)
        size += len(s.encode("utf-8")) + 1
        sentence.clear()
length = rng.randint(4, 12)
while (size < limit) if by_bytes else (count < limit):
    w = rng.choice(words)
    sentence.append(w.capitalize() if not sentence else w.lower())
    count += 1
    if len(sentence) == length // 2 and rng.random() < 0.3:
        sentence[-1] += ","
    if len(sentence) >= length:
        flush(".")
        length = rng.randint(4, 12)
flush(".")
open(path, "w", encoding="utf-8").write(" ".join(out))
