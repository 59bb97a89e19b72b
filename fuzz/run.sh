#!/bin/sh
# Builds the fuzz targets with clang (ASan + UBSan) in their own directory and runs
# each for SECONDS on a copy of the committed corpus (fuzz/corpus/TARGET) and the seeds
# the tests write.
#
#   fuzz/run.sh SECONDS [BUILD_DIR]
#
# Seeds: $KALIMO_FUZZ_SEEDS, else the first build-*/fuzz-seeds or build/fuzz-seeds
# that exists (written by kalimo_tests). Exit status: 0 when nothing was found.
set -eu
seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${2:-$root/build-fuzz}

targets="riff rules tts registry ini shell_link pcm_converter mbrola_pho mbrola_db launcher catalog settings_check"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALIMO_FUZZ=ON -DKALIMO_VOICES=OFF >/dev/null
ninja -C "$build" $(for t in $targets; do printf '%s_fuzz ' "$t"; done) >/dev/null

seeds=${KALIMO_FUZZ_SEEDS:-}
if [ -z "$seeds" ]; then
  for d in "$root"/build/fuzz-seeds "$root"/build-*/fuzz-seeds; do
    if [ -d "$d" ]; then seeds=$d; break; fi
  done
fi

status=0
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # The committed corpus (inputs that once crashed a target or reached new code), then
  # the seeds the tests write.
  if [ -d "$here/corpus/$target" ]; then cp -n "$here/corpus/$target"/* "$corpus"/ 2>/dev/null || true; fi
  if [ -n "$seeds" ] && [ -d "$seeds/$target" ]; then cp -n "$seeds/$target"/* "$corpus"/ 2>/dev/null || true; fi
  echo "fuzzing $target for ${seconds}s ($(ls "$corpus" | wc -l) inputs to start from)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=140000 -timeout=10 \
      -artifact_prefix="$build/crash-$target-" "$corpus" || status=$?
done
exit $status
