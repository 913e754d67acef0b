#!/usr/bin/env bash
# The built program on a Wayland compositor (weston, headless, drawing in
# memory), through what a screen reader reads and does there (wayland.py): no
# input can be typed into a headless compositor, so the button and the box
# are worked by their accessible actions. Usage:
#   wayland_test.sh PROGRAM SOURCE_DIR SCREENSHOT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${VARNOLT_IN_PRIVATE_BUS:-}" ]]; then
    exec "$here/../support/accessibility_bus.sh" "$0" "$@"
fi
socket=wayland-varnolt
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=800 --debug \
    --idle-time=0 --log="$XDG_RUNTIME_DIR/weston.log" >/dev/null 2>&1 &
compositor=$!
trap 'kill $compositor 2>/dev/null || true' EXIT
for _ in $(seq 600); do
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S "$XDG_RUNTIME_DIR/$socket" ]]; then
    echo "the compositor did not start" >&2
    cat "$XDG_RUNTIME_DIR/weston.log" >&2 || true
    exit 1
fi
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland /usr/bin/python3 "$here/wayland.py" "$@"
