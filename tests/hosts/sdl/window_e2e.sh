#!/usr/bin/env bash
# End-to-end run of quillmote in a real window on a virtual X display: typed letters and a clicked
# word appear where they should on the screen scaled into the window, the motion runs, Enter clears
# the screen, and Escape ends the program with exit code 0. Over the picture, the window shows a
# grey hint until the first letter is made, a grey sign while the motion is paused, and on F1 the
# keys table; none of them is in the frame that --png writes.
#
# The window is the windowed mode's (fullscreen_e2e.sh runs full screen). It is resized to an
# aspect unlike the screen's, so that the screen is shown scaled between black bars and the pointer
# is mapped through that scaling.
#
#   window_e2e.sh QUILLMOTE XWD_INK
#
# Exits 77 (skipped) when xvfb-run is not installed.
set -euo pipefail

E2E_NAME=window_e2e
source "$(dirname "$0")/e2e_lib.sh"
e2e_enter_display 1024x768x24 "$@"
program=$(realpath "${E2E_ARGS[0]}")
probe=$(realpath "${E2E_ARGS[1]}")

setxkbmap us 2>/dev/null || true

# One known word, so that the clicked word's extent is known.
printf 'Quill\n' >"$work/words.txt"
# A Wayland session named without the folder that holds its socket: with DISPLAY set the window
# opens on X11, and nothing probes Wayland, whose library would print a complaint of its own.
e2e_start env -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 "$program" --windowed --pixels --words words.txt --png last.png
# 960 by 600 shows the screen 800 by 600 (scale 1.25) with bars 80 wide left and right. The
# window is moved to the top left first, so that all of it is on the 1024 by 768 display.
e2e_place_window 960 600
echo "window_e2e: window $window at ${X},${Y}, ${WIDTH}x${HEIGHT}"

# The root pixel at the centre of screen pixel (x, y), as the window scales the screen to fit.
root_point() {
  awk -v x="$1" -v y="$2" -v wx="$X" -v wy="$Y" -v ww="$WIDTH" -v wh="$HEIGHT" 'BEGIN {
    s = ww / 640; if (wh / 480 < s) s = wh / 480
    printf "%d %d\n", wx + (ww - 640 * s) / 2 + (x + 0.5) * s, wy + (wh - 480 * s) / 2 + (y + 0.5) * s }'
}

# measure LEFT TOP RIGHT BOTTOM...: one line "dark=N light=N grey=N meany=Y" per box of screen
# pixels.
measure() {
  xwd -root -silent -out "$work/shot.xwd" || fail "xwd could not take a screenshot"
  "$probe" "$work/shot.xwd" "${geometry[@]}" "$@"
}

click() {  # click BUTTON X Y, in screen pixels
  local point
  point=$(root_point "$2" "$3")
  # shellcheck disable=SC2086
  xdotool mousemove $point
  sleep 0.1
  xdotool click "$1"
}

# Frames run once the screen is white: the whole screen light but for a few pixels.
screen_is_white() { (($(measure 0 0 640 480 | field light) > 640 * 480 * 99 / 100)); }

# The US keymap has no e acute: xdotool would map it to a spare key for the moment of the press
# and put the map back at once, and the press can reach the program after that, as no character
# at all. So a spare key (one SDL gives no key of its own) carries it from now on. The map is
# changed only while the program is connected: when its last client leaves, the X server starts
# afresh, with the keymap it began with.
keymap="$work/keymap.xkb"
xkbcomp -xkb "$DISPLAY" "$keymap" 2>/dev/null &&
  sed -i 's/key <I250> *{[^}]*};/key <I250> { [ eacute ] };/' "$keymap" &&
  xkbcomp "$keymap" "$DISPLAY" 2>/dev/null || echo "window_e2e: the keymap could not be given an e acute"

timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
point=$(root_point 320 240)
# shellcheck disable=SC2086
xdotool mousemove $point
wait_until 30 "a white screen" screen_is_white

# The frame holds only black and white, so grey is the overlays': the hint along the bottom, the
# pause sign in the top right corner.
hint_box=(0 440 640 480)
sign_box=(540 0 640 40)
hint_shows() { (($(measure "${hint_box[@]}" | field grey) > 100)); }
hint_gone() { (($(measure "${hint_box[@]}" | field grey) == 0)); }
sign_shows() { (($(measure "${sign_box[@]}" | field grey) > 10)); }
sign_gone() { (($(measure "${sign_box[@]}" | field grey) == 0)); }
wait_until 10 "the hint before the first letter" hint_shows
sign_gone || fail "a pause sign while the motion runs"

# Pause the motion (right button), so that what appears stays where it was placed.
click 3 600 40
wait_until 10 "the pause sign" sign_shows

# Typed letters sit on the first line: the pen starts at the left edge, the baseline at 240. The
# e acute arrives as text input, a Latin-1 character, and is a letter like the others, right of the
# I (which ends near x 58).
typed_box=(0 150 140 260)
xdotool type --delay 150 "HI"
typed_ink() { (($(measure "${typed_box[@]}" | field dark) > 300)); }
wait_until 20 "ink of the typed letters near the left edge of line 240" typed_ink
wait_until 10 "the hint to go once a letter is made" hint_gone
accent_ink() { (($(measure 62 150 140 260 | field dark) > 150)); }
xdotool key eacute
wait_until 20 "ink of the typed e acute right of the I" accent_ink

# A left click drops the word at the pointer: its first letter's baseline starts there.
word_box=(290 310 600 400)
click 1 300 380
word_ink() { (($(measure "${word_box[@]}" | field dark) > 300)); }
wait_until 20 "ink of the clicked word at (300, 380)" word_ink

# Nothing else is drawn: the rest of the screen is white.
mapfile -t elsewhere < <(measure 300 0 640 300 150 400 290 480 | field dark)
((elsewhere[0] == 0)) || fail "${elsewhere[0]} dark pixels above and right of the letters"
((elsewhere[1] == 0)) || fail "${elsewhere[1]} dark pixels below the typed letters"

# Resume: the letters fall, so the ink moves down the screen (or has fallen out of sight).
start_row=$(measure 0 0 640 480 | field meany)
click 3 600 40
ink_fell() {
  local row
  row=$(measure 0 0 640 480 | field meany)
  ((row == -1 || row > start_row + 15))
}
wait_until 20 "the letters to fall from mean row $start_row" ink_fell
sign_gone || fail "the pause sign stays after the motion resumed"

# Enter clears the screen: every letter goes.
xdotool key Return
wait_until 20 "a white screen after Enter" screen_is_white
hint_gone || fail "the hint came back after the screen was cleared"

# F1 shows the keys table on a dark panel in the middle of the picture, and hides it again.
keys_box=(100 150 540 330)
keys_shown() { (($(measure "${keys_box[@]}" | field dark) > 40000)); }
keys_hidden() { (($(measure "${keys_box[@]}" | field dark) == 0)); }
xdotool key F1
wait_until 10 "the keys table after F1" keys_shown
xdotool key F1
wait_until 10 "the keys table gone after a second F1" keys_hidden

# Paused, with the table shown again, the program ends: the frame it wrote is the plain white
# screen, as a headless run's first frame is.
click 3 600 40
wait_until 10 "the pause sign" sign_shows
xdotool key F1
wait_until 10 "the keys table after F1" keys_shown
e2e_escape_ends_it
"$program" --headless --frames 1 --png "$work/white.png" >/dev/null 2>&1 ||
  fail "the headless run for the white frame failed"
cmp -s "$work/last.png" "$work/white.png" || fail "the --png frame holds more than the white screen"
if grep -q XDG_RUNTIME_DIR "$work/program.log"; then
  fail "Wayland was probed: $(grep XDG_RUNTIME_DIR "$work/program.log")"
fi
echo "window_e2e: passed"
