#!/usr/bin/env bash
# Runs a command in a private session bus whose accessibility bus is switched
# on, as a screen reader switches it on when it starts: a program started from
# the command then reaches AT-SPI clients. Usage: accessibility_bus.sh COMMAND...
set -euo pipefail
if [[ -z "${VARNOLT_IN_PRIVATE_BUS:-}" ]]; then
    export VARNOLT_IN_PRIVATE_BUS=1
    exec dbus-run-session -- "$0" "$@" 2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' >&2)
fi
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
"$@"
