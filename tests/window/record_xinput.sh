#!/usr/bin/env bash
# Real X input: the X server's own mouse clicks the fire button of stage 1 in
# a recording window; the recording has the press landing on the button, and
# its headless replay has the window's trace.
#   record_xinput.sh EXE OUTDIR
set -euo pipefail
exe=$1 out=$2
. "$(dirname "$0")/xvfb.sh"
command -v xdotool >/dev/null || { echo "needs xdotool (tools/setup.sh installs it)"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
start_xvfb
in_window "$exe" --start 2 --frames 300 --size 1280x720 --record "$out/session.play" --trace "$out/window.trace" &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Brickling$' | head -n 1)
# The fire button's centre, in window points (the window is the screen's size).
sleep 1.5
xdotool mousemove --window "$wid" 251 568 click 1
sleep 0.5
xdotool mousemove --window "$wid" 251 568 click 1
wait "$game"
"$exe" --headless --playtest "$out/session.play" --trace "$out/replay.trace" --fail-on-diag
grep -q '^down 251.5 151.5 "FireButton"$' "$out/session.play" || { echo "no press on the fire button:"; cat "$out/session.play"; exit 1; }
[ "$(grep -c '^down ' "$out/session.play")" -eq 2 ] || { echo "not two presses:"; cat "$out/session.play"; exit 1; }
same_trace "$out/window.trace" "$out/replay.trace"
echo ok
