#!/usr/bin/env bash
# End-to-end run of quillmote in a window on a virtual X display, left alone with no letters: the
# window waits for its events and timer between ticks and shows an unchanged frame only once, so
# it uses at most a tenth of one core over 3 s. The bound is loose, so that the load of other work
# on the machine does not fail it; it catches a loop that polls or presents every frame.
#
#   idle_e2e.sh QUILLMOTE
#
# Exits 77 (skipped) when xvfb-run is not installed.
set -euo pipefail

E2E_NAME=idle_e2e
source "$(dirname "$0")/e2e_lib.sh"
e2e_enter_display 1024x768x24 "$@"
program=$(realpath "${E2E_ARGS[0]}")

e2e_start "$program" --windowed
sleep 1  # past the start-up: the font, the first frames

# The process's user and system time, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
seconds=3
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
percent=$(awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v start="$start" -v end="$end" \
  'BEGIN { printf "%.1f", 100 * ticks / hz / (end - start) }')
echo "idle_e2e: the idle window used ${percent}% of one core over ${seconds} s"
awk -v p="$percent" 'BEGIN { exit !(p < 10) }' || fail "the idle window used ${percent}% of one core, not under 10%"
e2e_escape_ends_it
echo "idle_e2e: passed"
