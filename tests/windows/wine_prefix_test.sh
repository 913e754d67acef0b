#!/usr/bin/env bash
# A Wine prefix whose set-up stopped half-way, as a killed test or a wineboot
# that failed on a busy machine leaves it (no mark that it is ready, system32
# without kernel32.dll), is made anew at the next start, so that one bad start
# does not fail every Windows test after it.
# Usage: wine_prefix_test.sh WINE_RUN
set -euo pipefail
wine_run=$1
work=$(mktemp -d)
export VARNOLT_WINE_PREFIX="$work/prefix"
trap '"$wine_run" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
font_replacement() {
    "$wine_run" reg query 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman'
}

font_replacement >/dev/null
rm "$VARNOLT_WINE_PREFIX/.varnolt-ready" "$VARNOLT_WINE_PREFIX/drive_c/windows/system32/kernel32.dll"
if ! answer=$(font_replacement 2>&1); then
    echo "FAIL: Wine did not start on a prefix whose set-up had stopped half-way:" >&2
    echo "$answer" >&2
    exit 1
fi
if [[ "$answer" != *"Liberation Serif"* ]]; then
    echo "FAIL: the prefix made anew lacks the window's font replacement: $answer" >&2
    exit 1
fi
echo "a prefix set up half-way is made anew"
