#!/usr/bin/env bash
# Runs the Windows criaicone.exe under wine on a private virtual X display, answers
# its questions with keys sent by xdotool, and checks the shortcut it leaves on the
# desktop with our own link reader: the program, the working directory and the hot
# key. Screenshots of the window with its title and first question, and with every
# answer given, are kept.
#
#   tools/criaicone-wine.sh PACKAGE_DIR OUTPUT_DIR
#
# PACKAGE_DIR is the zip layout (criaicone.exe, kalimo.exe, KALIMO.INI, the voice
# data); WINEPREFIX must be set up already (tools/windows-check.sh does it, with a
# paced PulseAudio device for the sound, see --key-stops below).
# Exit code 0 when the link reads back as answered.
#
#   tools/criaicone-wine.sh --key-stops PACKAGE_DIR OUTPUT_DIR
#
# On the paced device of tools/windows-check.sh (wine's PulseAudio driver to the null sink
# "nul" of a private server): records the sink's monitor while criaicone.exe says its title,
# presses Esc part-way through it, and checks that only "Desistiu" (the answer to Esc) sounds
# after the key, not the rest of the title and the first question. KALIMO_NATIVE_KALIMO is
# the native kalimo, which gives the length of "Desistiu".
set -u

if [ "${1:-}" = "--key-stops-inside" ]; then
    package=$2 out=$3
    # The monitor, paced at 10 ms: its length in samples is the time it has recorded.
    parec -d nul.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=10 >"$out/monitor.raw" &
    recorder=$!
    timeout 120 wine explorer /desktop=kalimo,1024x700 "$(winepath -w "$package/criaicone.exe")" \
        >"$out/criaicone-key-stops.log" 2>&1 &
    pid=$!
    # Once the title sounds, Esc while it is said.
    python3 - "$out/monitor.raw" <<'PY' || { kill "$pid" "$recorder"; echo "no sound reached the device" >&2; exit 1; }
import array, sys, time
deadline = time.time() + 60
while time.time() < deadline:
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    samples = array.array("h", data[: len(data) // 2 * 2])
    if any(abs(s) > 300 for s in samples[-48000:]):
        sys.exit(0)
    time.sleep(0.05)
sys.exit(1)
PY
    sleep 0.8
    xdotool key Escape
    echo $(($(stat -c %s "$out/monitor.raw") / 2)) >"$out/key.sample"
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "criaicone.exe was still running after Esc" >&2
        kill "$pid" "$recorder"
        exit 1
    fi
    sleep 1
    kill "$recorder"
    wait "$recorder" 2>/dev/null
    exit 0
fi

if [ "${1:-}" = "--key-stops" ]; then
    package=${2:?usage: $0 --key-stops PACKAGE_DIR OUTPUT_DIR}
    out=${3:?usage: $0 --key-stops PACKAGE_DIR OUTPUT_DIR}
    cd "$(dirname "$0")/.."
    timeout 200 xvfb-run -a -s "-screen 0 1024x700x24" bash "$0" --key-stops-inside "$package" "$out" || exit 1
    "${KALIMO_NATIVE_KALIMO:-build/bin/kalimo}" speak "Desistiu" -w "$out/native-desistiu.wav" || exit 1
    python3 - "$out/monitor.raw" "$(cat "$out/key.sample")" "$out/native-desistiu.wav" <<'PY'
import array, sys, wave
rate = 48000
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples = array.array("h", data[: len(data) // 2 * 2])
key = int(sys.argv[2])
loud = [i for i, s in enumerate(samples) if abs(s) > 300]
with wave.open(sys.argv[3]) as w:
    frames = w.readframes(w.getnframes())
    spoken = [i for i, b in enumerate(frames) if abs(b - 128) > 2]
    desistiu = (spoken[-1] - spoken[0]) / w.getframerate()
if not loud or loud[0] >= key:
    sys.exit("the key came before any speech was heard")
after = (loud[-1] - key) / rate
print(f"speech from {loud[0] / rate:.2f} s, Esc at {key / rate:.2f} s; sound after it {after:.2f} s "
      f"(\"Desistiu\" is {desistiu:.2f} s)")
# The rest of the title and the first question would take seconds more.
if after > desistiu + 0.5:
    sys.exit(f"the speech went on {after:.2f} s after the key")
PY
    exit $?
fi

if [ "${1:-}" = "--inside" ]; then
    package=$2 out=$3
    # wine's own desktop window draws the frames and the title, as there is no
    # window manager on the virtual display.
    timeout 120 wine explorer /desktop=kalimo,1024x700 "$(winepath -w "$package/criaicone.exe")" \
        >"$out/criaicone.log" 2>&1 &
    pid=$!
    # The first question is on screen once the voice has said the title and it.
    sleep 10
    import -window root "$out/criaicone.png"
    send() {
        xdotool type --delay 60 "$1"
        sleep 0.3
        xdotool key Return
        sleep 1.5
    }
    send 'C:\windows\notepad.exe'
    send 'Bloco de notas'
    send 'C:\windows'
    xdotool type --delay 60 k   # the hot-key letter
    sleep 1.5
    xdotool type --delay 60 s   # "control alt?": yes
    sleep 1.5
    import -window root "$out/criaicone-answers.png"
    xdotool key Return          # create it
    sleep 0.5
    import -window root "$out/criaicone-end.png"
    # It ends once it has said that it made the link, at the pace of the sound device.
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "criaicone.exe was still running after the last answer" >&2
        kill "$pid"
        wait "$pid" 2>/dev/null
        exit 1
    fi
    wait "$pid"
    exit $?
fi

package=${1:?usage: $0 PACKAGE_DIR OUTPUT_DIR}
out=${2:?usage: $0 PACKAGE_DIR OUTPUT_DIR}
cd "$(dirname "$0")/.."
mkdir -p "$out"
# The desktop folder as the prefix has it (wine links it to a folder of the host).
desktop="$WINEPREFIX/drive_c/users/$(id -un)/Desktop"
link="$desktop/Bloco de notas.lnk"
rm -f "$link"
timeout 200 xvfb-run -a -s "-screen 0 1024x700x24" bash "$0" --inside "$package" "$out"
status=$?
if [ $status -ne 0 ]; then
    echo "criaicone.exe under wine failed (exit code $status); see $out/criaicone.log" >&2
    exit 1
fi
if [ ! -f "$link" ]; then
    echo "criaicone.exe left no link at $link" >&2
    ls -la "$desktop/" >&2
    exit 1
fi
# Our own reader (the native build's kalimo) reads the link the shell's object wrote.
reader=${KALIMO_LINK_READER:-build/bin/kalimo}
"$reader" link "$link" >"$out/link.txt" || exit 1
expected=$'path: C:\\windows\\notepad.exe\nworking directory: C:\\windows\nhot key: 0x064B Ctrl+Alt+K'
if [ "$(cat "$out/link.txt")" != "$expected" ]; then
    echo "the link reads back otherwise than answered:" >&2
    diff <(echo "$expected") "$out/link.txt" >&2
    exit 1
fi
echo "criaicone.exe under wine: link written and read back ($out/link.txt, screenshot $out/criaicone.png)"
