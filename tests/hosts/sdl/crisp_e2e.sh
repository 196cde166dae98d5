#!/usr/bin/env bash
# End-to-end run of quillmote's two views in a window on a virtual X display. The window starts
# with the crisp view: letters anti-aliased at the window's own pixels, so their edges show greys
# that the designed frame never has. F8 switches to the designed 640x480 picture (only black and
# white) and back; F9 saves what is on screen, the crisp picture at the window's resolution or the
# 640x480 frame; a recording never holds F8.
#
#   crisp_e2e.sh QUILLMOTE XWD_INK
#
# Exits 77 (skipped) when xvfb-run is not installed.
set -euo pipefail

E2E_NAME=crisp_e2e
source "$(dirname "$0")/e2e_lib.sh"
e2e_enter_display 1024x768x24 "$@"
program=$(realpath "${E2E_ARGS[0]}")
probe=$(realpath "${E2E_ARGS[1]}")

printf 'Quill\n' >"$work/words.txt"
e2e_start "$program" --windowed --words words.txt --record run.script
# 960 by 600 shows the screen at 800 by 600 (scale 1.25) between bars 80 wide.
e2e_place_window 960 600

measure() {
  xwd -root -silent -out "$work/shot.xwd" || fail "xwd could not take a screenshot"
  "$probe" "$work/shot.xwd" "${geometry[@]}" "$@"
}
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
xdotool mousemove 480 300
screen_is_white() { (($(measure 0 0 640 480 | field light) > 640 * 480 * 99 / 100)); }
wait_until 30 "a white screen" screen_is_white

# Paused (the right button), so that the letters stay where they are typed; then classic letters
# and, after Ctrl+P, firm ones, on the first line (the hint and the sign lie outside this box).
xdotool mousemove 880 60 click 3
typed_box=(0 150 300 260)
xdotool type --delay 150 "HIo"
xdotool key ctrl+p
xdotool type --delay 150 "Og"
typed_ink() { (($(measure "${typed_box[@]}" | field dark) > 1500)); }
wait_until 20 "ink of the typed letters" typed_ink
# Anti-aliased edges: many greys along the letters in the crisp view.
crisp_greys() { (($(measure "${typed_box[@]}" | field grey) > 200)); }
wait_until 10 "grey edges of the crisp view" crisp_greys

# F9 in the crisp view: the picture at the window's pixels.
newest_shot() { ls -t "$work"/quillmote-*.png 2>/dev/null | head -n 1; }
xdotool key F9
shot_saved() { [[ -n "$(newest_shot)" ]]; }
wait_until 10 "the crisp screenshot" shot_saved
crisp_shot=$(newest_shot)
file "$crisp_shot" | grep -q "800 x 600" || fail "the crisp screenshot is not 800 x 600: $(file "$crisp_shot")"

# F8: the designed picture, black and white only, scaled with its pixels.
xdotool key F8
designed() { (($(measure "${typed_box[@]}" | field grey) == 0 && $(measure "${typed_box[@]}" | field dark) > 1500)); }
wait_until 10 "the designed picture after F8" designed
sleep 0.1  # screenshots are named by the millisecond
xdotool key F9
designed_saved() { [[ "$(newest_shot)" != "$crisp_shot" ]]; }
wait_until 10 "the designed screenshot" designed_saved
file "$(newest_shot)" | grep -q "640 x 480" || fail "the designed screenshot is not 640 x 480: $(file "$(newest_shot)")"

designed_shot=$(newest_shot)

# F8 again: the crisp view is back.
xdotool key F8
wait_until 10 "the crisp view after a second F8" crisp_greys

e2e_escape_ends_it
[[ -s "$work/run.script" ]] || fail "no recording"
if grep -qi "f8\|f9\|keycode 119\|keycode 120" "$work/run.script"; then
  fail "the recording holds a view key: $(grep -i 'f8\|f9\|keycode 119\|keycode 120' "$work/run.script")"
fi

# ticks SCRIPT: the timer ticks a recording holds.
ticks() { awk '$1 == "tick" { n += (NF > 1 ? $2 : 1) } END { print n + 0 }' "$1"; }

# The frames the crisp view left undrawn come back with F8: the designed screenshot is the frame
# that the recording, replayed without a display, ends on (the motion was paused before anything
# was typed, so every frame after the last letter is the same).
cd "$work"
"$program" --headless --frames "$(ticks run.script)" --words words.txt --script run.script --png replay.png \
  >/dev/null 2>&1 || fail "the replay of the recording failed"
cmp -s "$designed_shot" replay.png || fail "the designed view after F8 is not the frame of the replayed run"

# With an output of the frames the crisp view leaves none undrawn: a run whose letters move, with
# the crisp view shown and F8 pressed twice, traces the same frames (their ink counted) as the
# replay of its recording.
rm -f run.script
e2e_start "$program" --windowed --words words.txt --trace run.jsonl --record run.script
e2e_place_window 960 600
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
xdotool mousemove 480 300
wait_until 30 "a white screen" screen_is_white
xdotool mousemove 300 150 click 1
wait_until 20 "ink of the clicked word" crisp_greys
xdotool key F8
wait_until 10 "the designed picture after F8" designed
xdotool key F8
wait_until 10 "the crisp view after a second F8" crisp_greys
e2e_escape_ends_it
grep -q '"ink":[1-9]' run.jsonl || fail "no frame of the trace holds ink"
"$program" --headless --frames "$(ticks run.script)" --words words.txt --script run.script --trace replay.jsonl \
  >/dev/null 2>&1 || fail "the replay of the traced run failed"
cmp -s run.jsonl replay.jsonl ||
  fail "the trace is not the replayed run's: $(diff run.jsonl replay.jsonl | head -n 4)"
echo "crisp_e2e: passed"
