#!/usr/bin/env bash
# Process start to the first audible sound, at a sound server: `kalimo tts TEXT` (the
# Portuguese engine on the sound device) beside `espeak-ng -v pt-br TEXT`, in one run,
# for a letter and a prompt. A private PulseAudio with a null sink consumes the sound
# at the real clock; its monitor is recorded with 10 ms of latency and every block read
# is stamped with the clock the programs are started by, so the first sample above
# -40 dB of full scale is placed in time. The recorder's own latency is in both figures
# alike. Runs alternate between the two; medians of RUNS each.
#
#   bench/tts/first_sound.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-11}
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/run" PULSE_SINK=nul
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --exit-idle-time=-1 --daemonize=no -L module-native-protocol-unix \
  -L "module-null-sink sink_name=nul rate=48000" > "$work/pa.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
timeout 10 sh -c 'until pactl info > /dev/null 2>&1; do sleep 0.1; done'
export KALIMO_WINDIR= SDL_AUDIODRIVER=pulseaudio HOME="$work" XDG_CONFIG_HOME="$work/.config"

/usr/bin/python3 - "$build/bin/kalimo" "$runs" <<'PY'
import array, statistics, subprocess, sys, threading, time
kalimo, runs = sys.argv[1], int(sys.argv[2])
RATE, LOUD = 48000, 327
blocks, lock = [], threading.Lock()   # (time the block was read, samples)
rec = subprocess.Popen(["parec", "-d", "nul.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
                        "--latency-msec=10"], stdout=subprocess.PIPE)
def read():
    while True:
        b = rec.stdout.read(960)
        if not b: return
        t = time.monotonic()
        with lock: blocks.append((t, array.array("h", b[: len(b) // 2 * 2])))
threading.Thread(target=read, daemon=True).start()
time.sleep(1.0)

def first_sound(cmd):
    """Seconds from the process's start to its first audible sample at the sink."""
    with lock: blocks.clear()
    start = time.monotonic()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    time.sleep(0.3)
    with lock: got = list(blocks)
    for t, s in got:
        if t < start: continue
        for i, v in enumerate(s):
            if v > LOUD or v < -LOUD: return t - (len(s) - i) / RATE - start
    return float("nan")

texts = {"letter": "a", "prompt": "Qual é o nome do programa?"}
print(f"process start to the first audible sound at the sink, median of {runs} (ms)")
print(f"{'':10} {'kalimo tts':>12} {'espeak-ng':>12} {'ours / peer':>12}")
for name, text in texts.items():
    ours, peer = [], []
    for _ in range(runs):
        ours.append(first_sound([kalimo, "tts", text]))
        peer.append(first_sound(["espeak-ng", "-v", "pt-br", text]))
    o, p = statistics.median(ours) * 1000, statistics.median(peer) * 1000
    print(f"{name:10} {o:12.1f} {p:12.1f} {o / p:12.2f}")
rec.terminate()
PY
