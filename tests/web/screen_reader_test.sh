#!/usr/bin/env bash
# The page in Chromium and Firefox as a screen reader finds it: a private session bus with
# the accessibility bus switched on, a virtual display, and
# screen_reader_test.py reading the page's window over AT-SPI.
# Usage: screen_reader_test.sh SITE_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${VARNOLT_IN_PRIVATE_BUS:-}" ]]; then
    exec "$here/../support/accessibility_bus.sh" "$0" "$@"
fi
source "$here/../support/display.sh"
start_display
trap 'kill $display_server 2>/dev/null || true' EXIT
/usr/bin/python3 "$here/screen_reader_test.py" "$1"
