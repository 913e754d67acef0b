#!/usr/bin/env bash
# The built program: without a display, and on a virtual display through the
# operator's scenario (tests/operator), which every platform's program goes
# through. Usage: operator_test.sh PROGRAM SOURCE_DIR
# On a scaled screen VARNOLT_SCREEN_SCALE says the scale the program is given,
# by Qt's own variables (QT_SCALE_FACTOR) or by the desktop's font resolution,
# VARNOLT_XFT_DPI, which the display then announces as Xft.dpi.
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

if [[ ${VARNOLT_SCREEN_SCALE:-1} == 1 ]]; then
    start_display
else
    start_display 2560x1600
fi
trap 'kill $display_server 2>/dev/null || true' EXIT
if [[ -n ${VARNOLT_XFT_DPI:-} ]]; then
    echo "Xft.dpi: $VARNOLT_XFT_DPI" | xrdb -merge
fi
# The operator's scenario, the same on every platform; the readouts, the focus
# and the values are read as a screen reader reads them.
"$here/../support/accessibility_bus.sh" /usr/bin/python3 "$here/../operator/x11_program.py" linux "$program" \
    "$source_dir" || failures=$((failures + 1))

report
