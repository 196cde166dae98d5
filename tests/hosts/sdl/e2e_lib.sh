# Shared steps of the window tests, sourced by window_e2e.sh and fullscreen_e2e.sh: a virtual X
# display, a work folder, the program started with a watchdog, polling, and its end after Escape.
# The sourcing script sets E2E_NAME (its name in messages) before it sources this file.

# e2e_enter_display SCREEN ARGS...: re-runs the sourcing script inside xvfb-run on a display of
# SCREEN ("WIDTHxHEIGHTxDEPTH"), then returns inside it with E2E_ARGS set to ARGS. Exits 77
# (skipped) when xvfb-run is not installed.
e2e_enter_display() {
  local screen=$1
  shift
  if [[ "${1:-}" != --inside-display ]]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
      echo "$E2E_NAME: xvfb-run is not installed; skipped"
      exit 77
    fi
    # -a finds a free display number, so parallel runs do not meet.
    exec xvfb-run -a -s "-screen 0 $screen" bash ${E2E_TRACE:+-x} "$0" --inside-display "$@"
  fi
  shift
  E2E_ARGS=("$@")
  e2e_prepare
}

# Inside the display: the sanitizer's leak check off, a work folder, and the clean-up at exit.
e2e_prepare() {
  # In a sanitizer build, leaks are not checked here: SDL unloads the D-Bus library at exit, and
  # what that library kept on the heap then looks leaked. The program's own memory is leak-checked
  # by its headless runs, and the SDL host's by its tests on the display-less driver.
  export LSAN_OPTIONS="detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  work=$(mktemp -d)
  pid=""
  watchdog=""
  trap cleanup EXIT
}

cleanup() {
  [[ -n "$watchdog" ]] && kill "$watchdog" 2>/dev/null || true
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "$E2E_NAME: FAILED: $*" >&2
  if [[ -s "$work/program.log" ]]; then
    echo "--- the program's output:" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}

# e2e_start PROGRAM ARGS...: starts the program in the work folder, its output in program.log, and
# finds its window (in $window). Whatever happens, the program does not outlive two minutes: the
# watchdog takes its sleep with it when it is stopped, and holds none of the test's output open.
e2e_start() {
  cd "$work"
  "$@" >"$work/program.log" 2>&1 &
  pid=$!
  (
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep 120 &
    sleeper=$!
    wait "$sleeper"
    kill -9 "$pid" 2>/dev/null
  ) >/dev/null 2>&1 &
  watchdog=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) ||
    fail "no window appeared"
  [[ -n "$window" ]] || fail "no window appeared"
}

field() { sed -n "s/.*$1=\([-0-9]*\).*/\1/p"; }

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.2 s until it succeeds.
wait_until() {
  local seconds=$1 description=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for: $description"
    ((SECONDS < end)) || fail "timed out waiting for: $description"
    sleep 0.2
  done
}

# e2e_escape_ends_it: Escape ends the program within 10 s with exit code 0.
e2e_escape_ends_it() {
  xdotool key Escape
  local status=0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end after Escape"
  wait "$pid" || status=$?
  pid=""
  ((status == 0)) || fail "exit code $status after Escape"
}

# e2e_place_window WIDTH HEIGHT: moves the program's window to the top left of the display and
# sizes it, waits until it is so, and sets X, Y, WIDTH, HEIGHT and geometry (the four of them).
e2e_place_window() {
  local width=$1 height=$2
  timeout 10 xdotool windowmove --sync "$window" 0 0 || xdotool windowmove "$window" 0 0
  timeout 10 xdotool windowsize --sync "$window" "$width" "$height" || xdotool windowsize "$window" "$width" "$height"
  for _ in $(seq 1 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ "$X,$Y,$WIDTH,$HEIGHT" == "0,0,$width,$height" ]] && break
    sleep 0.1
  done
  [[ "$X,$Y,$WIDTH,$HEIGHT" == "0,0,$width,$height" ]] ||
    fail "the window could not be placed (it is ${WIDTH}x${HEIGHT} at ${X},${Y})"
  geometry=("$X" "$Y" "$WIDTH" "$HEIGHT")
}
