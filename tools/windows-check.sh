#!/usr/bin/env bash
# The Windows check: installs the cross compiler and wine when they are missing,
# cross-builds the programs and the test suite for 64-bit Windows (build-win64/; or 32-bit, below),
# packages them with the voice data of the native build (build/), and under wine runs the test
# suite (headless world). Then it unpacks the zip as a user does, into a folder whose name has
# accents, spaces and KALIMO_CHECK_FOLDER_LENGTH characters (default 90), and from there:
# compares what kalimo.exe speaks with the native build's samples ("Olá"; a text with numbers
# and marks at speeds 1 and 5, which have their own recordings; the speech servers' kinds; the
# engine with mbrola.dll), makes a shortcut to criaicone.exe with criaicone.exe itself and opens
# it with `wine start` (also from a folder outside code page 1252), runs criaicone.exe in a
# window answered by keys (tools/criaicone-wine.sh), and on a paced sound device (wine's
# PulseAudio driver to a private null sink) checks that a key stops its speech. Every wine call
# has a timeout. Safe to run again.
#
# Needs the native build first (tools/setup.sh). KALIMO_BUILD_DIR names it (default
# build); KALIMO_WIN_BUILD_DIR the Windows one (default build-win64). KALIMO_WIN_ARCH=i686
# checks the 32-bit build instead (default folder build-win32), under 32-bit wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=${KALIMO_BUILD_DIR:-build}
arch=${KALIMO_WIN_ARCH:-x86_64}
case "$arch" in
  x86_64) win=${KALIMO_WIN_BUILD_DIR:-build-win64} ;;
  i686) win=${KALIMO_WIN_BUILD_DIR:-build-win32} ;;
  *) echo "windows-check: KALIMO_WIN_ARCH is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac
out="$root/$win/check"

if [ "${1:-}" != "--on-display" ]; then
    # ---- what the check needs from Debian ------------------------------------------
    packages=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick cmake ninja-build
              pulseaudio pulseaudio-utils)
    # 32-bit wine comes from the i386 architecture's packages.
    if [ "$arch" = i686 ]; then packages+=(g++-mingw-w64-i686-posix wine32:i386); fi
    bash tools/install-packages.sh "${packages[@]}"
    [ -x "$native/bin/kalimo" ] || { echo "windows-check: build the native programs first (tools/setup.sh)" >&2; exit 1; }

    # ---- cross build and package -------------------------------------------------------
    toolchain=()
    [ -f "$win/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKALIMO_WIN_ARCH="$arch")
    cmake -S . -B "$win" -G Ninja "${toolchain[@]}" -DKALIMO_HOST_DATA="$root/$native/share/kalimo" >/dev/null
    ninja -C "$win" kalimo_tests kalimo-package

    # The rest runs on a private virtual display: wine's own desktop process starts with
    # the first wine call and keeps that call's display for all the others.
    timeout 1500 xvfb-run -a bash "$root/tools/windows-check.sh" --on-display
    exit $?
fi

# ---- a private wine, with a sound device that takes every block -------------------
export WINEPREFIX="$root/$win/wine/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$root/$win/wine/home"
unset WAYLAND_DISPLAY
mkdir -p "$HOME/Desktop"
[ -f "$HOME/.asoundrc" ] || printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the wine prefix in $WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1
fi
timeout 60 wineserver -w || true
rm -rf "$out"
mkdir -p "$out"

# ---- a paced sound device: wine's PulseAudio driver to a private null sink ----------------
# It takes samples at the real clock, and its monitor gives back what was played.
# Its folder is a short one of its own: the server's address is a list split at blanks,
# and a socket's path is limited in length, so it cannot live in a build tree anywhere.
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d /tmp/kalimo-pulse.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_RUNTIME_DIR/default.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=nul rate=48000
set-default-sink nul
PA
pulseaudio -n -F "$XDG_RUNTIME_DIR/default.pa" --exit-idle-time=-1 --daemonize=no >"$out/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
pactl info >/dev/null 2>&1 || { cat "$out/pulse.log" >&2; echo "windows-check: the private sound server did not start" >&2; exit 1; }
# One server for every wine call below, with wine's own service processes started
# once here: started by a later call, they would inherit its output pipe and keep
# the reader (ctest's test discovery) waiting. All of it ends with the check.
wineserver -p
trap 'wineserver -k 2>/dev/null || true; kill "$pulse_pid" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
timeout 120 wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1 </dev/null
timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null

# ---- the test suite, headless (the tests of the Win32 window use the display) ---------
# A second try for a test: now and then a wine process fails before its program starts
# (no output at all). The native suite runs the same tests with no second try.
echo "== the test suite under wine"
timeout 900 ctest --test-dir "$win" --output-on-failure -j 8 --timeout 120 --repeat until-pass:2 >"$out/tests.log" 2>&1 || {
    grep -E "tests passed|FAILED|Failed|\*\*\*" "$out/tests.log" | tail -40 >&2
    echo "windows-check: tests failed under wine (all of it in $out/tests.log)" >&2
    exit 1
}
grep -E "tests passed" "$out/tests.log"

# ---- the zip, unpacked as a user does -----------------------------------------------------
# Into a folder whose name has accents, spaces and KALIMO_CHECK_FOLDER_LENGTH characters.
length=${KALIMO_CHECK_FOLDER_LENGTH:-90}
name=$(python3 - "$length" <<'PY'
import sys
n = int(sys.argv[1])
words = "Fala Ação — programas que falam português, para quem não vê a tela, com espaços e acentos "
name = (words * (n // len(words) + 1))[:n]
print(name[:-1] + "x" if name[-1] in " ." else name)
PY
)
drive_c="$WINEPREFIX/drive_c"
rm -f "$WINEPREFIX/dosdevices/k:"   # the drive a step below maps, if a run stopped there
unpack() {   # ZIP FOLDER
    rm -rf "$2"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
unpacked="$drive_c/$name"
unpack "$root/$win/kalimo-windows.zip" "$unpacked"
echo "== the zip unpacked into C:\\$name (${#name} characters)"

# ---- the same samples as the native build -----------------------------------------------
# kalimo.exe started in its own folder, as from a shortcut.
same_samples() {   # LABEL ARGUMENTS...
    local label=$1
    shift
    "$native/bin/kalimo" speak "$@" -w "$out/native-$label.wav"
    (cd "$unpacked" && timeout 120 wine kalimo.exe speak "$@" -w "$(winepath -w "$out/windows-$label.wav")")
    if ! cmp "$out/native-$label.wav" "$out/windows-$label.wav"; then
        echo "windows-check: kalimo.exe speak $* speaks other samples than the native build" >&2
        exit 1
    fi
    echo "same samples ($(stat -c %s "$out/windows-$label.wav") bytes)"
}
echo "== kalimo.exe speak \"Olá\" -w, beside the native build"
same_samples ola "Olá"
# Numbers and marks come from each speed's own recordings (LETRAS1..5 of KALIMO.INI).
numbers="Ligue 190 às 7h30: são 12 maçãs, 3,5 kg; R\$ 40? Sim!"
for speed in 1 5; do
    echo "== kalimo.exe speak \"$numbers\" --speed $speed -w, beside the native build"
    same_samples "numbers$speed" "$numbers" --speed "$speed"
done

# ---- the system's voices -----------------------------------------------------------------------
# A voice class that does not open (wine has no voice answering by member name) leaves
# the built-in voice speaking, with the reason on standard error; one that opens speaks
# into the file itself. Kind 4, the older speech API, is not there on Windows.
for kind in 5 54 4; do
    echo "== kalimo.exe speak --server $kind \"Olá\" -w"
    (cd "$unpacked" && timeout 120 wine kalimo.exe speak --server $kind "Olá" -w "$(winepath -w "$out/windows-server$kind.wav")") \
        2>"$out/server$kind.err" || { cat "$out/server$kind.err" >&2; echo "windows-check: kind $kind failed" >&2; exit 1; }
    if grep -q "cannot be opened; speaking with the built-in voice" "$out/server$kind.err"; then
        # The built-in voice says that the chosen voice is not there, then the text: the
        # native build says the same when its own server of that kind cannot be opened.
        SPEECHD_ADDRESS=unix_socket:/nonexistent/speechd.sock "$native/bin/kalimo" speak --server 5 "Olá" \
            -w "$out/native-fallback.wav" 2> /dev/null
        cmp "$out/native-fallback.wav" "$out/windows-server$kind.wav" ||
            { echo "windows-check: without the system's voice, kind $kind is not the built-in voice" >&2; exit 1; }
        grep -q "libspeechd\|libespeak" "$out/server$kind.err" &&
            { echo "windows-check: kind $kind gives a reason of another host's" >&2; exit 1; }
        echo "not opened here: the built-in voice said so and spoke, the same samples"
    elif [ "$kind" = 4 ]; then
        echo "windows-check: kind 4 opened, though Windows has no such speech API" >&2
        exit 1
    else
        [ "$(stat -c %s "$out/windows-server$kind.wav")" -gt 1000 ] ||
            { echo "windows-check: the system's voice of kind $kind wrote no sound" >&2; exit 1; }
        echo "the system's voice spoke ($(stat -c %s "$out/windows-server$kind.wav") bytes)"
    fi
done

# ---- the Portuguese engine: mbrola.dll and the voice the package registers ---------------------
echo "== kalimo.exe speak --server 3 \"Olá\" -w, the engine beside the native build"
"$native/bin/kalimo" speak --server 3 "Olá" -w "$out/native-engine.wav"
(cd "$unpacked" && timeout 120 wine kalimo.exe speak --server 3 "Olá" -w "$(winepath -w "$out/windows-engine.wav")")
# The same samples, or within a step of rounding: the two C libraries' cosines may
# differ in their last bit.
python3 - "$out/native-engine.wav" "$out/windows-engine.wav" <<'PY' || { echo "windows-check: the engine speaks otherwise on Windows" >&2; exit 1; }
import struct, sys, wave
def samples(path):
    with wave.open(path) as w:
        assert w.getframerate() == 16000, f"{path}: {w.getframerate()} Hz, not the engine's 16000"
        return struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
a, b = (samples(p) for p in sys.argv[1:])
assert len(a) == len(b) and len(a) > 4000, f"{len(a)} and {len(b)} samples"   # a quarter of a second of speech
worst = max(abs(x - y) for x, y in zip(a, b))
assert worst <= 2, f"samples differ by up to {worst}"
print(f"the engine's samples, {len(a)} of them, the same within {worst}")
PY

# ---- a shortcut to a program in such a folder, opened as the desktop opens it -------------------
# criaicone.exe (headless, answered by a key script) makes a shortcut to itself, picked
# in the list of its own folder; `wine start`, a program in the system's code page,
# opens the shortcut, and the criaicone.exe it starts leaves its screen behind.
desktop="$drive_c/users/$(id -un)/Desktop"
printf 'type *.exe\nkey Enter\nkey Enter\ntype Atalho\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n' >"$out/make-link.keys"
printf 'key Esc\n' >"$out/give-up.keys"
headless=(env KALIMO_CONSOLE=headless KALIMO_AUDIO=none)
link_opens() {   # FOLDER EXPECTED-TARGET
    local folder=$1 expected=$2
    rm -f "$desktop/Atalho.lnk" "$out/made.txt" "$out/started.txt"
    (cd "$folder" && timeout 120 "${headless[@]}" KALIMO_KEYS="$(winepath -w "$out/make-link.keys")" \
        KALIMO_SCREEN_DUMP="$(winepath -w "$out/made.txt")" wine criaicone.exe) ||
        { cat "$out/made.txt" >&2; echo "windows-check: criaicone.exe in $folder made no shortcut" >&2; exit 1; }
    "$native/bin/kalimo" link "$desktop/Atalho.lnk" >"$out/link-made.txt"
    if [ "$(sed -n 's/^path: //p' "$out/link-made.txt")" != "$expected" ]; then
        cat "$out/link-made.txt" >&2
        echo "windows-check: the shortcut's target is not $expected" >&2
        exit 1
    fi
    timeout 120 "${headless[@]}" KALIMO_KEYS="$(winepath -w "$out/give-up.keys")" \
        KALIMO_SCREEN_DUMP="$(winepath -w "$out/started.txt")" wine start /wait 'C:\users\'"$(id -un)"'\Desktop\Atalho.lnk' \
        >"$out/start.log" 2>&1 || { cat "$out/start.log" >&2; echo "windows-check: wine start could not open the shortcut" >&2; exit 1; }
    # The link's program runs on after start returns.
    for _ in $(seq 60); do grep -q Desistiu "$out/started.txt" 2>/dev/null && break; sleep 1; done
    grep -q Desistiu "$out/started.txt" 2>/dev/null ||
        { echo "windows-check: the shortcut to $expected did not start it" >&2; exit 1; }
    echo "the shortcut to $expected opens it"
}
echo "== a shortcut to criaicone.exe in that folder, opened by wine start"
link_opens "$unpacked" "C:\\$name\\criaicone.exe"
echo "== the same in a folder outside code page 1252"
unpack "$root/$win/kalimo-windows.zip" "$drive_c/ソフト/KALIMO"
# Shown with '?' for the characters the core's code page lacks; the link itself holds them.
link_opens "$drive_c/ソフト/KALIMO" 'C:\???\KALIMO\criaicone.exe'
(cd "$drive_c/ソフト/KALIMO" && timeout 120 wine kalimo.exe speak "Olá" -w "$(winepath -w "$out/windows-katakana.wav")")
cmp "$out/native-ola.wav" "$out/windows-katakana.wav" ||
    { echo "windows-check: kalimo.exe in C:\\ソフト\\KALIMO speaks otherwise" >&2; exit 1; }
echo "kalimo.exe there speaks the same samples"
# That folder as the root of a drive of its own, started there.
ln -sfn "$drive_c/ソフト/KALIMO" "$WINEPREFIX/dosdevices/k:"
(cd "$drive_c/ソフト/KALIMO" && timeout 120 wine 'K:\kalimo.exe' speak "Olá" -w "$(winepath -w "$out/windows-root.wav")")
rm -f "$WINEPREFIX/dosdevices/k:"
cmp "$out/native-ola.wav" "$out/windows-root.wav" ||
    { echo "windows-check: kalimo.exe at the root of drive K: speaks otherwise" >&2; exit 1; }
echo "and so does it at the root of a drive"
# The engine's data folder named as the commented example in KALIMO.INI names it.
sed -i 's/^;DIR=/DIR=/' "$drive_c/ソフト/KALIMO/KALIMO.INI"
grep -q '^DIR=@\\tts\\' "$drive_c/ソフト/KALIMO/KALIMO.INI" ||
    { echo "windows-check: KALIMO.INI has no ;DIR=@\tts\ example" >&2; exit 1; }
(cd "$drive_c/ソフト/KALIMO" && timeout 120 wine kalimo.exe speak --server 3 "Olá" -w "$(winepath -w "$out/windows-engine-dir.wav")")
cmp "$out/windows-engine.wav" "$out/windows-engine-dir.wav" ||
    { echo "windows-check: with the example DIR of [QUIRATTS] the engine speaks otherwise" >&2; exit 1; }
echo "the engine with KALIMO.INI's example DIR=@\tts\ speaks the same"

# ---- criaicone.exe in its window -------------------------------------------------------------
echo "== criaicone.exe under wine"
KALIMO_LINK_READER="$native/bin/kalimo" bash tools/criaicone-wine.sh "$unpacked" "$out"

# ---- a key stops speech on the paced device ----------------------------------------------------
echo "== criaicone.exe in its window on the paced device: a key stops its speech"
KALIMO_NATIVE_KALIMO="$native/bin/kalimo" bash tools/criaicone-wine.sh --key-stops "$unpacked" "$out"
echo "windows-check: passed"
