#!/usr/bin/env bash
# A playtest played in the real window logs the same game lines as the same
# playtest played headless, and its screenshot line reads the window.
#   window_playtest.sh EXE SCENES PLAY OUTDIR
set -euo pipefail
exe=$1 scenes=$2 play=$3 out=$4
. "$(dirname "$0")/xvfb.sh"
rm -rf "$out"
mkdir -p "$out"
start_xvfb
"$exe" --headless --scenes "$scenes" --playtest "$play" --log "$out/headless.log"
in_window "$exe" --scenes "$scenes" --playtest "$play" --log "$out/window.log" --size 800x450
if ! cmp -s "$out/headless.log" "$out/window.log"; then
  echo "the window's log differs from the headless one:"
  diff "$out/headless.log" "$out/window.log" || true
  exit 1
fi
# The picture the window shows, at the window's size.
{ echo 'until-log "yard ready" 1'; echo "screenshot $out/window.png"; } >"$out/shot.play"
in_window "$exe" --scenes "$scenes" --playtest "$out/shot.play" --size 800x450
file "$out/window.png" | grep -q 'PNG image data, 800 x 450' || { file "$out/window.png"; exit 1; }
# A failing line fails the window's run as it fails the headless one.
printf 'until-log "yard ready" 1\nexpect-log "never logged"\n' >"$out/fail.play"
set +e
in_window "$exe" --scenes "$scenes" --playtest "$out/fail.play" 2>"$out/fail.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "a failing line exits $rc, expected 1"; cat "$out/fail.err"; exit 1; }
grep -q "fail.play:2: expected the log line \"never logged\"" "$out/fail.err" || { cat "$out/fail.err"; exit 1; }
# --frames still ends the window's run: the line it cut short is not a failure.
in_window "$exe" --scenes "$scenes" --playtest "$play" --frames 10 2>"$out/frames.err"
grep -q -- "--frames 10 ran out" "$out/frames.err" || { cat "$out/frames.err"; exit 1; }
echo ok
