#!/usr/bin/env bash
# A recording's edges, on the fixture scenes: one cut off in the middle of a
# line replays up to its last whole line; one replayed against a scene that
# has changed since fails at the first line that no longer matches.
#   record_edges.sh EXE SCENES PLAY OUTDIR
set -euo pipefail
exe=$1 scenes=$2 play=$3 out=$4
. "$(dirname "$0")/xvfb.sh"
rm -rf "$out"
mkdir -p "$out"
start_xvfb
rec=$out/session.play
in_window "$exe" --scenes "$scenes" --playtest "$play" --record "$rec" 2>/dev/null
"$exe" --headless --scenes "$scenes" --playtest "$rec"

# Cut off in the middle of the scene checkpoint: that line is dropped.
line=$(grep -n '^expect-scene' "$rec" | head -n 1 | cut -d: -f1)
[ -n "$line" ] || { echo "no expect-scene in the recording"; exit 1; }
head -n $((line - 1)) "$rec" >"$out/cut.play"
sed -n "${line}p" "$rec" | head -c 9 >>"$out/cut.play"
set +e
"$exe" --headless --scenes "$scenes" --playtest "$out/cut.play" --log "$out/cut.log" 2>"$out/cut.err"
rc=$?
set -e
[ "$rc" -eq 0 ] || { echo "the cut recording exits $rc"; cat "$out/cut.err"; exit 1; }
grep -q "cut.play:$line: the recording is cut off here" "$out/cut.err" || { cat "$out/cut.err"; exit 1; }
grep -q "block came in" "$out/cut.log" || { echo "the cut recording did not replay its frames"; exit 1; }

# The bell has moved since: the press that rang it lands on nothing now.
cp -r "$scenes" "$out/scenes"
python3 - "$out/scenes/yard.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for o in doc["objects"]:
    if o["name"] == "bell":
        o["position"] = [-5, -4]
json.dump(doc, open(sys.argv[1], "w"), indent=1)
PY
line=$(grep -n '^down .* "bell"$' "$rec" | head -n 1 | cut -d: -f1)
set +e
"$exe" --headless --scenes "$out/scenes" --playtest "$rec" 2>"$out/changed.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "the changed scene exits $rc"; cat "$out/changed.err"; exit 1; }
grep -q "session.play:$line: the press at (.*) lands on nothing, the recording has \"bell\"" "$out/changed.err" ||
  { cat "$out/changed.err"; exit 1; }
# A playtest's later start loads between frames: the recording has it too.
printf 'until-log "yard ready" 1\nstart 1\nuntil-log "house ready" 1\nwait 0.2\n' >"$out/jump.play"
in_window "$exe" --scenes "$scenes" --playtest "$out/jump.play" --record "$out/jump.rec" --log "$out/jump.log" 2>/dev/null
grep -q '^start 1$' "$out/jump.rec" || { cat "$out/jump.rec"; exit 1; }
"$exe" --headless --scenes "$scenes" --playtest "$out/jump.rec" --log "$out/jump_replay.log"
cmp "$out/jump.log" "$out/jump_replay.log" || { diff "$out/jump.log" "$out/jump_replay.log" || true; exit 1; }
echo ok
