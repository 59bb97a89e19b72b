#!/bin/bash
# Runs a program on a private virtual X display and photographs the screen.
#
#   tools/window-screenshot.sh [-w SECONDS] [-t TEXT] [-k KEYS] [-x COMMAND] OUTPUT.png [COMMAND [ARGS...]]
#
#   -w SECONDS  how long to let the program draw before the picture (default 3)
#   -t TEXT     a text typed into the focused window before the picture (xdotool type)
#   -k KEYS     then xdotool key names typed, e.g. -k "F1 Down Return"
#   -x COMMAND  then a shell command run on the display, e.g. -x "xdotool mousemove 300 200 mousedown 3"
#   COMMAND     default: build/bin/criaicone (relative to the project folder)
#
# The display is 1280x800x24 (xvfb-run -a picks a free display number). The program
# runs with KALIMO_CONSOLE=window unless that is set already; what it prints goes to
# OUTPUT.png.log. The program is ended after the picture.
set -u

if [ "${1:-}" = "--inside" ]; then
    shift
    wait_seconds=$1 keys=$2 text=$3 extra=$4 output=$5
    shift 5
    log="$output.log"
    "$@" >"$log" 2>&1 &
    pid=$!
    sleep "$wait_seconds"
    if [ -n "$text" ]; then xdotool type --delay 40 "$text"; sleep 0.5; fi
    if [ -n "$keys" ]; then
        # shellcheck disable=SC2086 # the key names are separate words
        xdotool key --delay 80 $keys
        sleep 0.5
    fi
    if [ -n "$extra" ]; then bash -c "$extra"; sleep 0.5; fi
    import -window root "$output"
    status=$?
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        echo "the program had already ended (exit code $?); see $log" >&2
    fi
    exit $status
fi

wait_seconds=3 keys="" text="" extra=""
while getopts "w:k:t:x:" option; do
    case $option in
    w) wait_seconds=$OPTARG ;;
    k) keys=$OPTARG ;;
    t) text=$OPTARG ;;
    x) extra=$OPTARG ;;
    *) echo "usage: $0 [-w SECONDS] [-t TEXT] [-k KEYS] [-x COMMAND] OUTPUT.png [COMMAND [ARGS...]]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
    echo "usage: $0 [-w SECONDS] [-t TEXT] [-k KEYS] [-x COMMAND] OUTPUT.png [COMMAND [ARGS...]]" >&2
    exit 2
fi
output=$1
shift
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then set -- "$here/build/bin/criaicone"; fi
for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install xvfb xauth xdotool imagemagick)" >&2; exit 1; }
done
case $output in /*) ;; *) output="$PWD/$output" ;; esac
export KALIMO_CONSOLE="${KALIMO_CONSOLE:-window}"
exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$wait_seconds" "$keys" "$text" "$extra" "$output" "$@"
