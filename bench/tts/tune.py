#!/usr/bin/python3
"""The tune of the Portuguese engine beside espeak-ng, per sentence type.

Renders every sentence of bench/tts/sentences.tsv with `kalimo tts -w` and with
`espeak-ng -v pt-br -w`, tracks F0 every 10 ms (normalised autocorrelation, below)
and prints, in semitones against each sentence's median F0 (mean over the sentences
of a type):

  statements   end: the last 100 ms of voicing (a fall is negative; goal <= -2)
               slope: the straight line through the voiced frames, st per second
               (declination is negative)
  yes/no       peak: the highest F0 (95th percentile) of the last 30 % of voicing
               (goal >= +2);
               end: the last 100 ms, below that peak when the voice falls after
               the nucleus (peak - end, positive)
  wh           end (goal <= 0)
  exclamation  peak of the last 30 % and the span between it and the end
  lists        before a comma: the last 100 ms of voicing before each pause of
               120 ms or more inside the sentence (a continuation rise is positive)
  long, lists  range: 5th to 95th percentile of F0 (goal >= 4)

With --goals, ends with 1 when the engine misses a goal above (or has no declination,
or no rise before a comma).

  bench/tts/tune.py [--kalimo build/bin/kalimo] [--keep DIR] [--goals]
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
HOP = 0.010


def read_wav(path):
    with wave.open(path, "rb") as w:
        rate, n, width, ch = w.getframerate(), w.getnframes(), w.getsampwidth(), w.getnchannels()
        data = np.frombuffer(w.readframes(n), dtype={1: np.uint8, 2: np.int16}[width]).astype(np.float64)
    if width == 1:
        data -= 128
    return data.reshape(-1, ch).mean(axis=1), rate


def track_f0(x, rate, low=60.0, high=400.0):
    """(times, f0) every 10 ms; f0 0 where unvoiced."""
    frame = int(0.040 * rate)
    hop = int(HOP * rate)
    lo, hi = int(rate / high), int(rate / low)
    loud = np.sqrt(np.mean(x ** 2)) if len(x) else 0.0
    times, f0 = [], []
    for start in range(0, max(0, len(x) - frame), hop):
        seg = x[start:start + frame] - np.mean(x[start:start + frame])
        times.append((start + frame / 2) / rate)
        energy = np.sqrt(np.mean(seg ** 2))
        if energy < 0.1 * loud:
            f0.append(0.0)
            continue
        seg = seg * np.hanning(frame)
        spec = np.fft.rfft(seg, 2 * frame)
        ac = np.fft.irfft(np.abs(spec) ** 2)[:frame]
        ac /= ac[0] + 1e-12
        # the window's own decay, divided out so long lags are not penalised
        win = np.fft.irfft(np.abs(np.fft.rfft(np.hanning(frame), 2 * frame)) ** 2)[:frame]
        ac = ac / (win / win[0] + 1e-12)
        lags = ac[lo:hi]
        best = int(np.argmax(lags))
        if lags[best] < 0.45:
            f0.append(0.0)
            continue
        # the shortest lag whose peak is nearly as strong: no octave too low
        for k in range(len(lags)):
            if lags[k] >= 0.9 * lags[best] and (k == 0 or lags[k] >= lags[k - 1]) and \
                    (k + 1 == len(lags) or lags[k] >= lags[k + 1]):
                best = k
                break
        lag = best + lo
        if 0 < best < len(lags) - 1:   # parabolic refinement
            a, b, c = lags[best - 1], lags[best], lags[best + 1]
            lag += 0.5 * (a - c) / (a - 2 * b + c + 1e-12)
        f0.append(rate / lag)
    t, f = np.array(times), np.array(f0)
    # a median of five frames removes single-frame jumps; isolated voiced frames go
    g = f.copy()
    for i in range(len(f)):
        win = f[max(0, i - 2):i + 3]
        v = win[win > 0]
        g[i] = np.median(v) if f[i] > 0 and len(v) >= 3 else 0.0
    return t, g


def st(a, b):
    return 12.0 * np.log2(a / b)


def figures(t, f):
    v = f > 0
    # frames an octave off the sentence's voice are the tracker's slips
    med = np.median(f[v])
    v &= (f < 1.7 * med) & (f > 0.6 * med)
    tv, fv = t[v], f[v]
    med = np.median(fv)
    end_t, start_t = tv[-1], tv[0]
    out = {
        "end": float(st(np.median(fv[tv > end_t - 0.10]), med)),
        "peak": float(st(np.percentile(fv[tv >= start_t + 0.7 * (end_t - start_t)], 95), med)),
        "range": float(st(np.percentile(fv, 95), np.percentile(fv, 5))),
        "slope": float(np.polyfit(tv, st(fv, med), 1)[0]),
    }
    # pauses inside the sentence: gaps of 120 ms or more between voiced frames
    gaps = [k for k in range(1, len(tv)) if tv[k] - tv[k - 1] >= 0.12]
    out["before_pause"] = [float(st(np.median(fv[(tv > tv[k - 1] - 0.10) & (tv <= tv[k - 1])]), med)) for k in gaps]
    return out


def render(kind, text, path, kalimo):
    if kind == "kalimo":
        cmd = [kalimo, "tts", text, "-w", path]
    else:
        cmd = ["espeak-ng", "-v", "pt-br", "-w", path, text]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, KALIMO_WINDIR=""))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kalimo")
    ap.add_argument("--sentences", default=os.path.join(HERE, "sentences.tsv"))
    ap.add_argument("--keep", help="keep the WAV files in this folder")
    ap.add_argument("--each", action="store_true", help="print the figures of every sentence")
    ap.add_argument("--goals", action="store_true", help="fail when the engine misses a goal")
    args = ap.parse_args()
    kalimo = args.kalimo or (sorted(glob.glob(os.path.join(ROOT, "build*", "bin", "kalimo")), key=os.path.getmtime) or [None])[-1]
    if not kalimo:
        sys.exit("no kalimo program: build first (bash tools/setup.sh)")
    rows = [l.rstrip("\n").split("\t") for l in open(args.sentences, encoding="utf-8")
            if l.strip() and not l.startswith("#")]
    work = args.keep or tempfile.mkdtemp(prefix="kalimo-tune-")
    os.makedirs(work, exist_ok=True)

    table = {}
    for who in ("kalimo", "espeak-ng"):
        for sid, typ, text in rows:
            path = os.path.join(work, f"{who}-{sid}.wav")
            render(who, text, path, kalimo)
            x, rate = read_wav(path)
            fig = figures(*track_f0(x, rate))
            table.setdefault(who, {}).setdefault(typ, []).append(fig)
            if args.each:
                print(f"  {who:9} {sid} {typ:5} end {fig['end']:+5.1f} peak {fig['peak']:+5.1f} "
                      f"range {fig['range']:4.1f} slope {fig['slope']:+5.1f} "
                      f"before pauses {' '.join(f'{b:+.1f}' for b in fig['before_pause'])}")

    def mean(who, typ, key):
        vals = [f[key] for f in table[who].get(typ, [])]
        return float(np.mean(vals)) if vals else float("nan")

    def before_comma(who):
        vals = [b for f in table[who].get("list", []) for b in f["before_pause"]]
        return float(np.mean(vals)) if vals else float("nan")

    # (figure, how it is measured, the engine's goal or None)
    lines = [
        ("statements: end (goal <= -2 st)", lambda w: mean(w, "stat", "end"), lambda v: v <= -2),
        ("statements: slope, st/s (declination < 0)", lambda w: mean(w, "stat", "slope"), lambda v: v < 0),
        ("yes/no: peak of the last 30 % (goal >= +2 st)", lambda w: mean(w, "yn", "peak"), lambda v: v >= 2),
        ("yes/no: end", lambda w: mean(w, "yn", "end"), None),
        ("yes/no: fall after the peak (peak - end)", lambda w: mean(w, "yn", "peak") - mean(w, "yn", "end"), None),
        ("statement/question contrast (yes/no peak - statement end)",
         lambda w: mean(w, "yn", "peak") - mean(w, "stat", "end"), None),
        ("wh: end (goal <= 0 st)", lambda w: mean(w, "wh", "end"), lambda v: v <= 0),
        ("exclamations: peak of the last 30 %", lambda w: mean(w, "excl", "peak"), None),
        ("exclamations: peak - end", lambda w: mean(w, "excl", "peak") - mean(w, "excl", "end"), None),
        ("lists: before a comma (rise > 0)", before_comma, lambda v: v > 0),
        ("long sentences: range (goal >= 4 st)", lambda w: mean(w, "long", "range"), lambda v: v >= 4),
        ("lists: range", lambda w: mean(w, "list", "range"), None),
    ]
    print(f"tune of {len(rows)} sentences, semitones against each sentence's median F0")
    print(f"  {'':60} {'kalimo':>8} {'espeak-ng':>10}")
    missed = []
    for name, fn, goal in lines:
        ours = fn('kalimo')
        print(f"  {name:60} {ours:+8.1f} {fn('espeak-ng'):+10.1f}")
        if goal and not goal(ours):   # a figure that could not be measured (nan) misses too
            missed.append(f"{name}: {ours:+.1f}")
    if args.goals and missed:
        sys.exit("goals missed:\n  " + "\n  ".join(missed))


if __name__ == "__main__":
    main()
