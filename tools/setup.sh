#!/usr/bin/env bash
# Installs what KALIMO needs from Debian and builds it into build/ (laid out like an
# installation: build/bin, build/etc/kalimo, build/share/kalimo). Safe to run again.
#
#   bash tools/setup.sh           what building and running the programs needs
#   bash tools/setup.sh --tests   that and the tools the tests, benchmarks and
#                                 fuzzing use (bash tools/test.sh asks for this)
set -euo pipefail
cd "$(dirname "$0")/.."

# Building, and running: the window and sound (SDL2), fonts, and the speech engine
# the voice data is made from, with the word list the unit database must cover.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  espeak-ng libespeak-ng-dev wbrazilian
  # The desktop speech service's client header (the service is loaded when configured).
  libspeechd-dev
  # msgfmt and xgettext: the Portuguese messages are compiled from po/ at build time.
  gettext
)
# Testing: the test framework; a virtual display to type into and photograph; a
# terminal multiplexer; readers of the files we write; the fuzzer's compiler; the
# benchmarks' timers, memory checker and private sound server; a sound editor.
test_packages=(
  libgtest-dev
  xvfb xauth xdotool imagemagick tmux
  liblnk-utils desktop-file-utils
  # Two desktops' own ways of starting a launcher (dex, gio), which the launcher tests run.
  dex libglib2.0-bin
  clang libclang-rt-14-dev
  hyperfine valgrind time bc pulseaudio pulseaudio-utils libpulse-dev sox
  # The tune bench tracks pitch with numpy.
  python3-numpy
  # The desktop speech service and its espeak-ng module: the tests run a private daemon.
  speech-dispatcher speech-dispatcher-espeak-ng
)
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: bash tools/setup.sh [--tests]" >&2; exit 2 ;;
esac

bash tools/install-packages.sh "${packages[@]}"

build=${KALIMO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja ${KALIMO_CMAKE_ARGS:-} > /dev/null
ninja -C "$build"
