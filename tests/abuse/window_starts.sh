#!/bin/bash
# N starts of the window in a row under one Xvfb with SDL's dummy sound
# driver: each must exit 0 having loaded every sound it played.
#   window_starts.sh EXE N
set -u
exe=$1 n=$2
command -v xvfb-run >/dev/null || { echo "window_starts: needs xvfb-run"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash -c '
exe=$1 n=$2 bad=0
for i in $(seq "$n"); do
  out=$(SDL_AUDIODRIVER=dummy "$exe" --frames 3 --size 640x360 2>&1); rc=$?
  if [ $rc -ne 0 ] || grep -q "^brickling: sound " <<<"$out" || grep -q "no sound device" <<<"$out"; then
    bad=$((bad + 1))
    echo "start $i (exit $rc):"; echo "$out" | head -3
  fi
done
echo "window_starts: $n starts, $bad with a sound missing or a failure"
[ $bad -eq 0 ]' _ "$exe" "$n"
