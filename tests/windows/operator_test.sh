#!/usr/bin/env bash
# The real varnolt.exe under Wine on a virtual display, used as an operator uses
# it: keys through xdotool, the lamps read from the screen's pixels, the window
# closed as a window manager closes it.
# Usage: operator_test.sh WINE_RUN EXE SOURCE_DIR
set -euo pipefail
wine_run=$1
program=$2
source_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
x11="$here/../e2e/x11.py"
source "$here/../support/expect.sh"
source "$here/../support/display.sh"
# Under user-mode emulation everything takes several times as long.
scale=${VARNOLT_TIME_SCALE:-1}
pause() { sleep "$(awk -v seconds="$1" -v scale="$scale" 'BEGIN { print seconds * scale }')"; }

start_display
trap 'kill $display_server 2>/dev/null || true' EXIT

"$wine_run" "$program" &
simulator=$!
window=$(timeout $((60 * scale)) xdotool search --sync --name '^Simulator - Varnolt - vt 2002$' | head -n 1)
pause 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Without a window manager the client area stands inside the frame the
# platform reserves: 4 pixels at the sides, 23 at the top for the caption.
expect "the window stands at 247, 261 with the outer size 631 x 347" "247 261 623 320" \
    "$((X - 4)) $((Y - 23)) $WIDTH $HEIGHT"
# The task bar's button is the application's window, titled with the
# application's title, which owns the form.
application=$(xdotool search --name '^Simulator Varnolt - vt 2002$' | head -n 1)
expect "the application's window carries the application's title" yes "$([[ -n "$application" ]] && echo yes || echo no)"
expect "the form belongs to the application's window" "window id # $(printf '0x%x' "${application:-0}")" \
    "$(xprop -id "$window" WM_TRANSIENT_FOR | sed 's/.*: //')"
lamps() { python3 "$x11" lamps "$X" "$Y" "$source_dir/resources"; }
expect "at start six unlit lamps and two empty places" "unlit unlit empty empty unlit unlit unlit unlit" "$(lamps)"

keys() { xdotool key --delay 20 "$@"; pause 0.4; }
xdotool windowfocus "$window"
pause 0.3
keys Tab Tab Tab                          # temp3
xdotool key --repeat 20 --delay 10 Right  # to 70
pause 0.3
keys Tab Tab Tab Tab Tab                  # "Kontinuerlig drift"
xdotool key space                         # tick it: the speed slider untouched, 100 ms
sleep 1.0                                 # about ten ticks, on the clock however fast the machine
keys space                                # clear it
expect "ticks at 100 ms from counter 0 light fans 0, 1, 4, 5, 6, 7 (243)" "lit lit empty empty lit lit lit lit" \
    "$(lamps)"
stopped=$(lamps)
pause 0.5
expect "once the box is cleared the lamps stay" "$stopped" "$(lamps)"

keys Tab Tab                              # "Stega manuellt"
xdotool key --repeat 110 --delay 5 space  # the counter passes 114: fan 5 goes off
pause 1
expect "past counter 114 fan 5 is off (211)" "lit lit empty empty lit unlit lit lit" "$(lamps)"
xdotool key --repeat 20 --delay 5 Return  # Enter presses the button too; past 127 only fans 0 and 7 (129)
pause 1
expect "past counter 127 only fans 0 and 7 are on (129)" "lit unlit empty empty unlit unlit unlit lit" "$(lamps)"

python3 "$x11" close "$window"
status=0
timeout $((20 * scale)) tail --pid="$simulator" -f /dev/null || status=timeout
wait "$simulator" || status=$?
expect "closing the window ends the program with exit code 0" 0 "$status"

report
