#!/usr/bin/env bash
# Runs a command on a virtual display of its own, which ends with it.
# Usage: on_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/display.sh"
start_display
trap 'kill $display_server 2>/dev/null || true' EXIT
"$@"
