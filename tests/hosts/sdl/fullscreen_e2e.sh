#!/usr/bin/env bash
# End-to-end run of quillmote full screen on a virtual 16:9 X display with no window manager, where
# the desktop's full-screen request changes nothing: the window still covers the display, the whole
# screen shows letterboxed between black bars, a click lands under the pointer, Alt+Enter goes to a
# window and back, and the screenshot key saves the frame on screen as the --png output would.
#
#   fullscreen_e2e.sh QUILLMOTE XWD_INK
#
# Exits 77 (skipped) when xvfb-run is not installed.
set -euo pipefail

E2E_NAME=fullscreen_e2e
source "$(dirname "$0")/e2e_lib.sh"
e2e_enter_display 1280x720x24 "$@"
program=$(realpath "${E2E_ARGS[0]}")
probe=$(realpath "${E2E_ARGS[1]}")

setxkbmap us 2>/dev/null || true

printf 'Quill\n' >"$work/words.txt"
e2e_start "$program" --pixels --words words.txt --png last.png
placed_at() {  # placed_at X,Y,WIDTH,HEIGHT: the window's rectangle is that
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ "$X,$Y,$WIDTH,$HEIGHT" == "$1" ]]
}
wait_until 10 "the window to cover the 1280x720 display" placed_at 0,0,1280,720

# measure LEFT TOP RIGHT BOTTOM...: "dark=N light=N meany=Y meanx=X" per box of screen pixels, the
# screen shown in the whole display; with --root first, per box of the display's own pixels.
measure() {
  xwd -root -silent -out "$work/shot.xwd" || fail "xwd could not take a screenshot"
  if [[ "$1" == --root ]]; then
    "$probe" "$work/shot.xwd" "$@"
  else
    "$probe" "$work/shot.xwd" 0 0 1280 720 "$@"
  fi
}

# 640x480 in 1280x720 is 960x720 at scale 1.5, with bars 160 wide left and right.
screen_is_white() { (($(measure 0 0 640 480 | field light) > 640 * 480 * 99 / 100)); }
wait_until 30 "a white screen" screen_is_white
mapfile -t bars < <(measure --root 0 0 160 720 1120 0 1280 720 | field dark)
((bars[0] == 160 * 720)) || fail "the left bar has $((160 * 720 - bars[0])) pixels that are not black"
((bars[1] == 160 * 720)) || fail "the right bar has $((160 * 720 - bars[1])) pixels that are not black"

timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
# Pause (right button), then drop the word at the display's centre, screen pixel (320, 240): its
# first letter's baseline starts there, so its ink lies just right of and above the click (only the
# tail of the Q reaches a little below it).
xdotool mousemove 640 100
sleep 0.1
xdotool click 3
xdotool mousemove 640 360
sleep 0.1
xdotool click 1
word_ink() { (($(measure 0 0 640 480 | field dark) > 300)); }
wait_until 20 "ink of the clicked word" word_ink
ink=$(measure 0 0 640 480)
mean_x=$(field meanx <<<"$ink")
mean_y=$(field meany <<<"$ink")
((mean_x > 320 && mean_x < 440 && mean_y > 200 && mean_y < 245)) ||
  fail "the word's ink is centred at ($mean_x, $mean_y), not just right of and above the click at (320, 240)"
mapfile -t elsewhere < <(measure 0 0 300 480 0 262 640 480 | field dark)
((elsewhere[0] == 0 && elsewhere[1] == 0)) ||
  fail "${elsewhere[0]} dark pixels left of the click and ${elsewhere[1]} below it"

# The screenshot key: a picture in the working directory, its path on standard output.
xdotool key F9
picture_saved() { compgen -G "$work/quillmote-*.png" >/dev/null; }
wait_until 10 "the screenshot's picture" picture_saved
picture=$(compgen -G "$work/quillmote-*.png")
[[ "$(basename "$picture")" =~ ^quillmote-[0-9]{8}-[0-9]{6}-[0-9]{3}\.png$ ]] || fail "picture named $picture"
grep -qxF "$picture" "$work/program.log" || fail "the picture's path $picture was not printed"

# Alt+Enter: a 640x480 window, then full screen over the display again.
xdotool key alt+Return
wait_until 10 "a 640x480 window after Alt+Enter" placed_at 320,120,640,480
xdotool key alt+Return
wait_until 10 "full screen again after a second Alt+Enter" placed_at 0,0,1280,720

e2e_escape_ends_it
# Paused, every frame since is the same: the last one, which --png wrote, is the one on screen.
cmp -s "$picture" "$work/last.png" || fail "the screenshot differs from the --png picture of the same frame"
echo "fullscreen_e2e: passed"
