#!/usr/bin/env bash
# The built program as a screen reader sees it: a private session bus with the
# accessibility bus switched on, a virtual display, and an AT-SPI client
# (accessibility.py) reading and driving the window.
# Usage: accessibility_test.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${VARNOLT_IN_PRIVATE_BUS:-}" ]]; then
    exec "$here/../support/accessibility_bus.sh" "$0" "$@"
fi

source "$here/../support/display.sh"
start_display
trap 'kill $display_server 2>/dev/null || true' EXIT

"$program" &
simulator=$!
trap 'kill $simulator 2>/dev/null || true; kill $display_server 2>/dev/null || true' EXIT
status=0
/usr/bin/python3 "$here/accessibility.py" || status=$?
kill $simulator
wait $simulator 2>/dev/null || true
exit $status
