#!/usr/bin/env bash
# The built program as a screen reader sees it: a private session bus with the
# accessibility bus switched on, a virtual display, and an AT-SPI client
# (accessibility.py) reading and driving the window.
# Usage: accessibility_test.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${VARNOLT_IN_PRIVATE_BUS:-}" ]]; then
    export VARNOLT_IN_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@" 2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' >&2)
fi

source "$here/../support/display.sh"
start_display
runtime=$(mktemp -d)
trap 'kill $display_server 2>/dev/null || true; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime

# What a screen reader does when it starts: it switches accessibility on.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null

"$program" &
simulator=$!
trap 'kill $simulator 2>/dev/null || true; kill $display_server 2>/dev/null || true; rm -rf "$runtime"' EXIT
status=0
/usr/bin/python3 "$here/accessibility.py" || status=$?
kill $simulator
wait $simulator 2>/dev/null || true
exit $status
