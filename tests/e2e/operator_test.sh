#!/usr/bin/env bash
# The built program on a virtual display, used as an operator uses it: keys
# through xdotool, the lamps read from the screen's pixels, the window closed as
# a window manager closes it. Usage: operator_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
here=$(dirname "$0")
source "$here/../support/expect.sh"
source "$here/../support/display.sh"

# Started where no display can be reached: one line that says so, exit code 0,
# and no abort that leaves a core behind.
no_display=$(mktemp -d)
for display in "" ":$((500 + RANDOM % 500))"; do
    status=0
    (cd "$no_display" && ulimit -c unlimited && env -u QT_QPA_PLATFORM DISPLAY="$display" "$program") \
        2>"$no_display/stderr" || status=$?
    what="with DISPLAY=\"$display\""
    expect "$what the program ends with exit code 0" 0 "$status"
    expect "$what it says so in one line" 1 "$(wc -l <"$no_display/stderr")"
    if [[ -n "$display" ]]; then
        expect "$what the line names the display" yes "$(grep -qF "\"$display\"" "$no_display/stderr" && echo yes || echo no)"
    fi
    expect "$what no core is left" "" "$(cd "$no_display" && ls | grep -v '^stderr$' || true)"
done
rm -rf "$no_display"

start_display
trap 'kill $display_server 2>/dev/null || true' EXIT

"$program" 2>/dev/null &
simulator=$!
window=$(timeout 20 xdotool search --sync --name '^Simulator - Varnolt - vt 2002$' | head -n 1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
expect "window stands at its place with its client area" "247 261 623 320" "$X $Y $WIDTH $HEIGHT"
expect "the window carries its caption" '_NET_WM_NAME(UTF8_STRING) = "Simulator - Varnolt - vt 2002"' \
    "$(xprop -id "$window" _NET_WM_NAME)"
expect "task bars show the application's title" '_NET_WM_ICON_NAME(UTF8_STRING) = "Simulator Varnolt - vt 2002"' \
    "$(xprop -id "$window" _NET_WM_ICON_NAME)"
expect "the window shows the main icon" "_NET_WM_ICON(CARDINAL) = 	Icon (32 x 32):" \
    "$(xprop -id "$window" _NET_WM_ICON | head -n 1)"
lamps() { python3 "$here/x11.py" lamps "$X" "$Y" "$source_dir/resources"; }
expect "at start six unlit lamps and two empty places" "unlit unlit empty empty unlit unlit unlit unlit" "$(lamps)"

keys() { xdotool key --delay 15 "$@"; sleep 0.3; }
xdotool windowfocus "$window"
sleep 0.3
keys Tab Tab Tab                      # temp3
xdotool key --repeat 20 --delay 5 Right  # to 70
keys Tab Tab Tab Tab Tab Tab End       # the speed slider, to 500 ms
keys shift+Tab space                  # tick "Kontinuerlig drift"
sleep 0.45                            # the first tick comes 500 ms after the click
keys space                            # clear it again: one step made, at counter 0
expect "a tick at counter 0 lights fans 0, 1, 4, 5, 6, 7 (243)" "lit lit empty empty lit lit lit lit" "$(lamps)"

keys Tab Tab                          # "Stega manuellt"
xdotool key --repeat 115 --delay 3 space
sleep 0.5
expect "the step at counter 115 leaves fan 5 off (211)" "lit lit empty empty lit unlit lit lit" "$(lamps)"
xdotool key --repeat 15 --delay 3 space
sleep 0.5
expect "the step at counter 130 lights fans 0 and 7 only (129)" "lit unlit empty empty unlit unlit unlit lit" "$(lamps)"

# The fastest setting: the timer steps every millisecond.
keys shift+Tab Home                   # the speed slider, to 1 ms
keys shift+Tab space                  # tick "Kontinuerlig drift"
counter_digest() { python3 "$here/x11.py" digest $((X + 241)) $((Y + 212)) 120 15; }
ticks() { awk '{print $14 + $15}' "/proc/$simulator/stat"; }
cpu_before=$(ticks)
started=$(date +%s%N)
seen_masks=()
seen_counters=()
torn=0
for i in $(seq 10); do
    # A pause that grows by 43 ms each time, so that the samples cannot keep
    # falling on the same point of the 256 ms period whatever a sample costs.
    sleep "$(awk "BEGIN {print 0.05 + $i * 0.043}")"
    seen_counters+=("$(counter_digest)")
    sample=$(lamps)
    case "$sample" in
        "lit lit empty empty lit lit lit lit" | "lit lit empty empty lit unlit lit lit" | \
            "lit unlit empty empty unlit unlit unlit lit") seen_masks+=("$sample") ;;
        *) torn=$((torn + 1)) ;;
    esac
done
cpu_after=$(ticks)
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
expect "at 1 ms every lamp sample shows a mask of the running period" 0 "$torn"
expect "at 1 ms the lamps go through more than one mask" yes \
    "$( (($(printf '%s\n' "${seen_masks[@]}" | sort -u | wc -l) > 1)) && echo yes || echo no)"
expect "at 1 ms the step counter readout keeps changing" yes \
    "$( (($(printf '%s\n' "${seen_counters[@]}" | sort -u | wc -l) > 1)) && echo yes || echo no)"
echo "info: CPU share of the program at 1 ms, from /proc: $(((cpu_after - cpu_before) * 100000 / $(getconf CLK_TCK) / elapsed_ms))% of one core over ${elapsed_ms} ms"
keys space                            # clear the box: the timer stops
stopped_lamps=$(lamps)
stopped_counter=$(counter_digest)
sleep 0.3
expect "once stopped the lamps stay" "$stopped_lamps" "$(lamps)"
expect "once stopped the step counter readout stays" "$stopped_counter" "$(counter_digest)"

# Closes the window as a window manager does; the program's exit code goes to
# $ended_with (the program is this shell's child, so no subshell may wait for it).
close_and_wait() {
    python3 "$here/x11.py" close "$window"
    ended_with=0
    timeout 10 tail --pid="$simulator" -f /dev/null || ended_with=timeout
    wait "$simulator" || ended_with=$?
}
close_and_wait
expect "closing the window ends the program with exit code 0" 0 "$ended_with"

# The program has no command line: Qt's own options change nothing.
"$program" -reverse -qwindowtitle Other -qwindowgeometry 200x100+0+0 -stylesheet /dev/null 2>/dev/null &
simulator=$!
window=$(timeout 20 xdotool search --sync --name '^Simulator - Varnolt - vt 2002$' | head -n 1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
expect "with Qt's options the window keeps its caption, place and size" "247 261 623 320" "$X $Y $WIDTH $HEIGHT"
expect "with Qt's options the layout is not mirrored" "unlit unlit empty empty unlit unlit unlit unlit" "$(lamps)"
close_and_wait
expect "with Qt's options the program still ends with exit code 0" 0 "$ended_with"

report
