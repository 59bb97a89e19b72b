#!/usr/bin/env bash
# Installs what KALIMO needs from Debian and builds it into build/ (laid out like an
# installation: build/bin, build/etc/kalimo, build/share/kalimo). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  espeak-ng libespeak-ng-dev wbrazilian
  # The desktop speech service: its client header for the build, the service and its
  # espeak-ng module for the tests, which run a private daemon of their own.
  speech-dispatcher speech-dispatcher-espeak-ng libspeechd-dev
  xvfb xauth xdotool imagemagick tmux sox
  clang libclang-rt-14-dev
  liblnk-utils desktop-file-utils hyperfine valgrind
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

build=${KALIMO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja ${KALIMO_CMAKE_ARGS:-} > /dev/null
ninja -C "$build"
