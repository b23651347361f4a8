# Sourced by the window tests: an X server of their own (Xvfb on a free
# display, told by -displayfd), gone when the test ends. A test must not
# depend on a real display, nor on a sound card.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "needs Xvfb (tools/setup.sh installs it)"; exit 1; }
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 9 -screen 0 1280x720x24 -nolisten tcp 9>"$fd_file" 2>/dev/null &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
  for _ in $(seq 1 300); do
    [ -s "$fd_file" ] && grep -q . "$fd_file" && break
    sleep 0.05
  done
  local n
  n=$(head -n 1 "$fd_file")
  rm -f "$fd_file"
  [ -n "$n" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$n"
  export SDL_AUDIODRIVER=dummy
}

# Runs a window. In the sanitizer build its leak check is off: what leaks
# there is the system's (D-Bus, the GL driver SDL loads), not ours; the
# headless runs beside it keep theirs.
in_window() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
}

# The traces compared without diagnostics: the window's may tell of the
# machine (a sound it could not load), which no replay can; the replay runs
# with --fail-on-diag, so it has none of its own.
same_trace() {
  grep -v '"event":"diag"' "$1" >"$1.game" || true
  grep -v '"event":"diag"' "$2" >"$2.game" || true
  grep '"event":"diag"' "$1" && echo "(the window's diagnostics above are not compared)"
  cmp "$1.game" "$2.game" || { diff "$1.game" "$2.game" || true; return 1; }
}
