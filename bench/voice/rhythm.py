#!/usr/bin/env python3
"""The built-in voice's rhythm and joins, measured against espeak-ng in the same run.

For each of the five speeds, plain sentences (letters only: the talking console
announces punctuation marks by their recordings) are spoken with
`kalimo speak TEXT -w OUT.wav --speed N` and with `espeak-ng -v pt-br -s WPM`
at the rate that speed promises (the rates of voices/units/speeds.h). Printed:

  * words a minute, ours and espeak-ng's at the promised rate, measured the same
    way (words over the utterance's length): the promise of a speed is the pace
    the peer keeps at that rate (target: ours within 5 % of it);
  * the silence share, frames of 10 ms below -40 dB of full scale inside the
    utterance (leading and trailing silence left out), ours and espeak's
    (target: within 3 points);
  * numbers: a sentence of numbers at speed 1 and 5, how much shorter it gets;
  * joins: the deepest energy dip inside the voiced stretch of vowel-glide words
    (começou, comprou, pão ...), in dB, ours and espeak's (target: none deeper
    than 4 dB, which is the ripple of a steady vowel).

  bench/voice/rhythm.py [--kalimo build/bin/kalimo] [--keep DIR]
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

SPEEDS = {1: 120, 2: 145, 3: 170, 4: 200, 5: 230}   # voices/units/speeds.h

SENTENCES = [
    "o programa pergunta o nome do atalho e a pasta de trabalho",
    "escolha o arquivo na lista e aperte a tecla de entrada para confirmar",
    "a pessoa que usa o computador ouve cada letra digitada",
    "quando terminar feche a janela e volte para a área de trabalho",
    "o sistema fala em português do Brasil com uma voz clara",
    "depois de criar o ícone ele aparece na tela principal",
]
NUMBERS = "1234 567 89 2026 31 415 926"
DIPHTHONGS = ["começou", "comprou", "pão", "meu", "foi", "pai", "cantei", "mãe", "chapéu", "azuis"]


def load(path):
    with wave.open(path) as w:
        n, rate, width = w.getnframes(), w.getframerate(), w.getsampwidth()
        data = w.readframes(n)
    if width == 1:
        x = [(b - 128) / 128.0 for b in data]
    else:
        x = [v / 32768.0 for v in struct.unpack("<%dh" % n, data)]
    return x, rate


def frames(x, rate, ms=10):
    f = int(rate * ms / 1000)
    out = []
    for i in range(0, len(x) - f + 1, f):
        chunk = x[i:i + f]
        e = sum(v * v for v in chunk) / f
        zc = sum(1 for a, b in zip(chunk, chunk[1:]) if (a < 0) != (b < 0)) / f
        out.append((10 * math.log10(e + 1e-12), zc))
    return out


def trimmed(levels, floor=-40.0):
    loud = [i for i, (db, _) in enumerate(levels) if db > floor]
    return levels[loud[0]:loud[-1] + 1] if loud else []


def duration_and_silence(path):
    x, rate = load(path)
    levels = trimmed(frames(x, rate))
    silent = sum(1 for db, _ in levels if db <= -40.0)
    return len(levels) * 0.010, (silent / len(levels) if levels else 0.0)


def deepest_dip(path):
    """The deepest dip (dB) inside the last voiced stretch: a frame lower than the
    frames on both sides of it within that stretch."""
    x, rate = load(path)
    levels = trimmed(frames(x, rate))
    voiced = [db > -35.0 and zc < 0.25 for db, zc in levels]
    end = len(levels)
    while end > 0 and not voiced[end - 1]:
        end -= 1
    start = end
    while start > 0 and voiced[start - 1]:
        start -= 1
    run = [db for db, _ in levels[start:end]]
    dip = 0.0
    for i in range(1, len(run) - 1):
        dip = max(dip, min(max(run[:i]), max(run[i + 1:])) - run[i])
    return dip


def ours(kalimo, text, speed, path):
    subprocess.run([kalimo, "speak", text, "-w", path, "--speed", str(speed)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, KALIMO_CONSOLE="headless"))


def espeak(text, wpm, path):
    subprocess.run(["espeak-ng", "-v", "pt-br", "-s", str(wpm), "-w", path, text], check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kalimo", default=os.path.join(ROOT, "build", "bin", "kalimo"))
    ap.add_argument("--keep", help="keep the WAV files in this directory")
    args = ap.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="kalimo-rhythm-")
    os.makedirs(work, exist_ok=True)
    words = sum(len(s.split()) for s in SENTENCES)

    print(f"{'speed':>5} {'rate':>5} {'ours wpm':>9} {'espeak wpm':>10} {'ours vs espeak':>14} "
          f"{'ours silence':>12} {'espeak silence':>14}")
    for speed, wpm in SPEEDS.items():
        total = [0.0, 0.0]
        silence = [0.0, 0.0]
        for k, text in enumerate(SENTENCES):
            for side, make in enumerate((lambda p: ours(args.kalimo, text, speed, p),
                                         lambda p: espeak(text, wpm, p))):
                path = os.path.join(work, f"s{speed}_{k}_{'ours' if side == 0 else 'espeak'}.wav")
                make(path)
                d, s = duration_and_silence(path)
                total[side] += d
                silence[side] += s * d
        rate = [words / t * 60 for t in total]
        share = [100 * s / t for s, t in zip(silence, total)]
        print(f"{speed:>5} {wpm:>5} {rate[0]:>9.0f} {rate[1]:>10.0f} {100 * (rate[0] / rate[1] - 1):>+13.1f}% "
              f"{share[0]:>11.1f}% {share[1]:>13.1f}%")

    lengths = {}
    for speed in (1, 5):
        path = os.path.join(work, f"numbers_{speed}.wav")
        ours(args.kalimo, NUMBERS, speed, path)
        lengths[speed] = len(load(path)[0]) / load(path)[1]
    print(f"numbers «{NUMBERS}»: {lengths[1]:.2f} s at speed 1, {lengths[5]:.2f} s at speed 5, "
          f"{100 * (1 - lengths[5] / lengths[1]):.0f} % shorter")

    print("deepest dip inside the voiced end of the word (dB), speed 3:")
    for word in DIPHTHONGS:
        a, b = os.path.join(work, f"d_{word}_ours.wav"), os.path.join(work, f"d_{word}_espeak.wav")
        ours(args.kalimo, word, 3, a)
        espeak(word, SPEEDS[3], b)
        print(f"  {word:10} ours {deepest_dip(a):4.1f}  espeak {deepest_dip(b):4.1f}")


if __name__ == "__main__":
    sys.exit(main())
