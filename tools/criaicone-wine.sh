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
# data); WINEPREFIX must be set up already (tools/windows-check.sh does it, with an
# ALSA null device for the sound).
# Exit code 0 when the link reads back as answered.
set -u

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
    sleep 4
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
