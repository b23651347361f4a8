#!/usr/bin/env bash
# A session played in the real window with --record and --trace, replayed
# headless from its recording: the two traces are the same, event for event,
# frame for frame, time for time; and the recording stays small.
#   record_replay.sh EXE PLAY OUTDIR MAX_KB_A_MINUTE|- [window options...]
# A window paced faster than a busy machine draws has frames of one, two or
# three periods in turn, each a line of its own: there the size is only told.
set -euo pipefail
exe=$1 play=$2 out=$3 most=$4
shift 4
. "$(dirname "$0")/xvfb.sh"
rm -rf "$out"
mkdir -p "$out"
start_xvfb
in_window "$exe" --playtest "$play" --record "$out/session.play" --trace "$out/window.trace" --log "$out/window.log" "$@"
"$exe" --headless --playtest "$out/session.play" --trace "$out/replay.trace" --log "$out/replay.log" --fail-on-diag
same_trace "$out/window.trace" "$out/replay.trace" || { echo "the replay's trace differs from the window's"; exit 1; }
# With WINDOW_REPLAY=1 the recording is replayed in the window too: the
# same session on the screen, and the same trace.
if [ "${WINDOW_REPLAY:-}" = 1 ]; then
  in_window "$exe" --playtest "$out/session.play" --trace "$out/window_replay.trace"
  same_trace "$out/window.trace" "$out/window_replay.trace" || exit 1
fi
# Something happened: the scene loaded and the game logged.
grep -q '"event":"log"' "$out/replay.trace" || { echo "nothing was logged"; exit 1; }
# Small: idle frames run together, so a minute of play is a few KB.
bytes=$(wc -c <"$out/session.play")
seconds=$(tail -n 1 "$out/replay.trace" | sed 's/.*"time":\([0-9.e+-]*\).*/\1/')
awk -v b="$bytes" -v s="$seconds" -v m="$most" 'BEGIN {
  r = b / (s / 60) / 1024
  printf "%d bytes for %.1f s of play: %.1f KB a minute\n", b, s, r
  exit m != "-" && r > m
}'
