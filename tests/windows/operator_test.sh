#!/usr/bin/env bash
# The real varnolt.exe under Wine on a virtual display, through the operator's
# scenario (tests/operator), which every platform's program goes through; what
# a screen reader reads, through READER in another process. VARNOLT_WINE_DPI
# sets the screen's density, in pixels per inch, for this run alone.
# Usage: operator_test.sh WINE_RUN EXE READER SOURCE_DIR
set -euo pipefail
wine_run=$1
program=$2
reader=$3
source_dir=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/display.sh"

# The Wine server of this display ends with it: the next test's programs start
# one on their own display.
dpi=${VARNOLT_WINE_DPI:-96}
density() {
    "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    "$wine_run" wineserver -w
}
if ((dpi == 96)); then
    start_display
else
    start_display 2560x1600
    density "$dpi"
fi
trap '"$wine_run" wineserver -k 2>/dev/null || true; ((dpi == 96)) || density 96; kill $display_server 2>/dev/null || true' EXIT
export VARNOLT_SCREEN_SCALE
VARNOLT_SCREEN_SCALE=$(python3 -c "print($dpi / 96)")

# A reader in another process gets the window's accessible objects through
# COM's marshalling of IAccessible by its type library. Wine's prefix lists
# that marshaller only under the 16-bit key, which COM does not read, so the
# objects would not leave the program; Windows lists it under both.
interface='HKCR\Interface\{618736E0-3C3D-11CF-810C-00AA00389B71}'
"$wine_run" reg add "$interface\\ProxyStubClsid32" /ve /d '{00020424-0000-0000-C000-000000000046}' /f >/dev/null
"$wine_run" reg add "$interface\\TypeLib" /ve /d '{1EA4DBF0-3C3B-11CF-810C-00AA00389B71}' /f >/dev/null
"$wine_run" reg add "$interface\\TypeLib" /v Version /d 1.1 /f >/dev/null
python3 "$here/../operator/x11_program.py" wine "$wine_run" "$program" "$reader" "$source_dir"
