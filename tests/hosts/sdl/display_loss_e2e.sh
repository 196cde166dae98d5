#!/usr/bin/env bash
# End-to-end runs of quillmote in a window whose display goes away: the window destroyed by
# another client (xdotool windowclose) ends the run as a close does, with exit code 0; the X
# server killed in the middle ends it with exit code 1 and one line saying that the display went
# away. Either way every output is complete: the trace's last line, the GIF's trailer, the
# recording's last ticks, and no temporary file is left.
#
#   display_loss_e2e.sh QUILLMOTE
#
# Each run has an X server of its own, started here (not through xvfb-run) so that it can be
# killed. Exits 77 (skipped) when Xvfb is not installed.
set -euo pipefail

E2E_NAME=display_loss_e2e
source "$(dirname "$0")/e2e_lib.sh"
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "$E2E_NAME: Xvfb or xdotool is not installed; skipped"
  exit 77
fi
program=$(realpath "$1")
e2e_prepare
xserver=""
trap 'cleanup; [[ -n "$xserver" ]] && kill "$xserver" 2>/dev/null || true' EXIT

# Starts an X server on a free display number (it writes the number it took) and sets DISPLAY.
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xserver=$!
  for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || fail "the X server did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# The run's frames are on their way: its trace, in its temporary file, holds some lines.
frames_flow() {
  local lines
  lines=$(cat "$work"/.trace.jsonl.* 2>/dev/null | wc -l)
  ((lines > 5))
}

# finish_run STATUS: the program ends within 10 s with exit code STATUS.
finish_run() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  local status=0
  wait "$pid" || status=$?
  pid=""
  kill "$watchdog" 2>/dev/null || true
  watchdog=""
  ((status == $1)) || fail "exit code $status, not $1"
}

# Every output is complete, and nothing else is left in the work folder.
outputs_complete() {
  [[ -s "$work/trace.jsonl" ]] || fail "no trace"
  [[ "$(tail -c 1 "$work/trace.jsonl" | od -An -c | tr -d ' ')" == '\n' ]] || fail "the trace's last line is cut"
  tail -n 1 "$work/trace.jsonl" | grep -q '^{"frame":[0-9]*,.*}$' || fail "the trace's last line is no frame"
  [[ "$(head -c 6 "$work/run.gif")" == GIF89a && "$(tail -c 1 "$work/run.gif")" == ';' ]] ||
    fail "the GIF is not complete"
  tail -n 1 "$work/run.script" | grep -q '^tick' || fail "the recording does not end with its ticks"
  local left
  left=$(find "$work" -maxdepth 1 -name '.*' ! -name . | head -n 1)
  [[ -z "$left" ]] || fail "a temporary file is left: $left"
  rm -f "$work/trace.jsonl" "$work/run.gif" "$work/run.script"
}

run_program() {
  e2e_start "$program" --windowed --trace trace.jsonl --gif run.gif --record run.script
  wait_until 30 "frames in the trace" frames_flow
}

# The window destroyed from outside: a close, as the window manager's close button would make.
start_display
run_program
xdotool windowclose "$window"
finish_run 0
[[ ! -s "$work/program.log" ]] || fail "the program wrote: $(cat "$work/program.log")"
outputs_complete
kill "$xserver" 2>/dev/null || true
wait "$xserver" 2>/dev/null || true
xserver=""

# The X server killed: the run ends, and says why.
start_display
run_program
kill "$xserver"
finish_run 1
[[ "$(cat "$work/program.log")" == "quillmote: the display went away (X connection to $DISPLAY broken);"* ]] ||
  fail "the message is not the display's loss"
(($(wc -l <"$work/program.log") == 1)) || fail "more than one line"
outputs_complete
echo "$E2E_NAME: passed"
