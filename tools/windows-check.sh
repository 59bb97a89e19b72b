#!/usr/bin/env bash
# The Windows check: installs the cross compiler and wine when they are missing,
# cross-builds the programs and the test suite for 64-bit Windows (build-win64/; or 32-bit, below),
# packages them with the voice data of the native build (build/), and under wine
# runs the test suite (headless world), compares `kalimo.exe speak "Olá" -w` with the
# native build's samples (the built-in voice, and the engine with mbrola.dll), and runs criaicone.exe in a window answered by keys
# (tools/criaicone-wine.sh). Every wine call has a timeout. Safe to run again.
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
    packages=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick cmake ninja-build)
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
    timeout 1100 xvfb-run -a bash "$root/tools/windows-check.sh" --on-display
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
# One server for every wine call below, with wine's own service processes started
# once here: started by a later call, they would inherit its output pipe and keep
# the reader (ctest's test discovery) waiting. All of it ends with the check.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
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

# ---- the same samples as the native build -----------------------------------------------
echo "== kalimo.exe speak \"Olá\" -w, beside the native build"
"$native/bin/kalimo" speak "Olá" -w "$out/native-ola.wav"
timeout 120 wine "$win/package/kalimo.exe" speak "Olá" -w "$(winepath -w "$out/windows-ola.wav")"
if ! cmp "$out/native-ola.wav" "$out/windows-ola.wav"; then
    echo "windows-check: kalimo.exe speaks other samples than the native build" >&2
    exit 1
fi
echo "same samples ($(stat -c %s "$out/windows-ola.wav") bytes)"

# ---- the system's voices -----------------------------------------------------------------------
# A voice class that does not open (wine has no voice answering by member name) leaves
# the built-in voice speaking, with the reason on standard error; one that opens speaks
# into the file itself.
for kind in 5 54; do
    echo "== kalimo.exe speak --server $kind \"Olá\" -w"
    timeout 120 wine "$win/package/kalimo.exe" speak --server $kind "Olá" -w "$(winepath -w "$out/windows-server$kind.wav")" \
        2>"$out/server$kind.err" || { cat "$out/server$kind.err" >&2; echo "windows-check: kind $kind failed" >&2; exit 1; }
    if grep -q "cannot be opened; speaking with the built-in voice" "$out/server$kind.err"; then
        cmp "$out/native-ola.wav" "$out/windows-server$kind.wav" ||
            { echo "windows-check: without the system's voice, kind $kind is not the built-in voice" >&2; exit 1; }
        echo "not opened here: the built-in voice spoke, the same samples"
    else
        [ "$(stat -c %s "$out/windows-server$kind.wav")" -gt 1000 ] ||
            { echo "windows-check: the system's voice of kind $kind wrote no sound" >&2; exit 1; }
        echo "the system's voice spoke ($(stat -c %s "$out/windows-server$kind.wav") bytes)"
    fi
done

# ---- the Portuguese engine: mbrola.dll and the voice the package registers ---------------------
echo "== kalimo.exe speak --server 3 \"Olá\" -w, the engine beside the native build"
"$native/bin/kalimo" speak --server 3 "Olá" -w "$out/native-engine.wav"
timeout 120 wine "$win/package/kalimo.exe" speak --server 3 "Olá" -w "$(winepath -w "$out/windows-engine.wav")"
# The same samples, or within a step of rounding: the two C libraries' cosines may
# differ in their last bit.
python3 - "$out/native-engine.wav" "$out/windows-engine.wav" <<'PY' || { echo "windows-check: the engine speaks otherwise on Windows" >&2; exit 1; }
import struct, sys, wave
def samples(path):
    with wave.open(path) as w:
        assert w.getframerate() == 16000, f"{path}: {w.getframerate()} Hz, not the engine's 16000"
        return struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
a, b = (samples(p) for p in sys.argv[1:])
assert len(a) == len(b) and len(a) > 8000, f"{len(a)} and {len(b)} samples"
worst = max(abs(x - y) for x, y in zip(a, b))
assert worst <= 2, f"samples differ by up to {worst}"
print(f"the engine's samples, {len(a)} of them, the same within {worst}")
PY

# ---- criaicone.exe in its window -------------------------------------------------------------
echo "== criaicone.exe under wine"
KALIMO_LINK_READER="$native/bin/kalimo" bash tools/criaicone-wine.sh "$root/$win/package" "$out"
echo "windows-check: passed"
