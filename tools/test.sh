#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${KALIMO_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
