#!/usr/bin/env bash
# The speech-server benchmark, with the desktop speech service it needs: a private
# PulseAudio with a null sink (which plays at the real clock, so speech lasts as long
# as it would be heard) and a private speech-dispatcher on it. Both are stopped by
# their pids at the end. Runs every mode of build/bin/server_bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${BENCH:-build/bin/server_bench}
runs=${1:-20}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat > "$work/default.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=nul rate=48000
set-default-sink nul
PA
pulseaudio -n -F "$work/default.pa" --exit-idle-time=-1 --daemonize=no > "$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done

mkdir -p "$work/speech/modules" "$work/speech-log"
cat > "$work/speech/speechd.conf" <<CONF
LogLevel 1
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "pt-BR"
CONF
: > "$work/speech/modules/espeak-ng.conf"
speech-dispatcher -s -t 0 -C "$work/speech" -S "$work/speech.sock" -L "$work/speech-log" -P "$work/speech.pid" \
  > "$work/speech.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$work/speech.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS="unix_socket:$work/speech.sock"

"$bench" first "$runs" 2>/dev/null
"$bench" stop "$runs" 2>/dev/null
"$bench" cancel "$runs" 2>/dev/null
