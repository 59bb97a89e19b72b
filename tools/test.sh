#!/usr/bin/env bash
# Installs the test tools too, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --tests
build=${KALIMO_BUILD_DIR:-build}
# Quoted: the sanitizers split their options at blanks, and a checkout's path may hold one.
export LSAN_OPTIONS="suppressions='$PWD/tools/lsan.supp':print_suppressions=0"
# Each test has its own timeout (tests/CMakeLists.txt); the window tests take turns
# on one display.
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)")
# The window tests get a virtual display of their own, also under a desktop: they
# type keys into the display and take its keyboard focus. The search for a free
# display number starts at a random one, so that runs started together (other
# worktrees on the same machine) seldom reach for the same.
# xvfb-run cannot keep its display's authority file in a temporary folder whose name
# has blanks: it gets /tmp, and the tests the caller's own.
if command -v xvfb-run > /dev/null; then
  TMPDIR=/tmp xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24" \
    env TMPDIR="${TMPDIR:-/tmp}" "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi
