#!/usr/bin/env bash
# The real varnolt.exe under Wine on a virtual display, through the operator's
# scenario (tests/operator), which every platform's program goes through.
# Usage: operator_test.sh WINE_RUN EXE SOURCE_DIR
set -euo pipefail
wine_run=$1
program=$2
source_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/display.sh"

start_display
trap 'kill $display_server 2>/dev/null || true' EXIT
python3 "$here/../operator/x11_program.py" wine "$wine_run" "$program" "$source_dir"
