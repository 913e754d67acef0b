#!/usr/bin/env bash
# A Windows executable checked as a file: its machine type, its subsystem, the
# DLLs it imports (Windows' own only) and its resources (the version record, the
# main icon, the layout and the two lamp pictures, in Swedish, and the manifest
# that declares per-monitor DPI awareness; Wine lays out any program at its
# screen's density, so only the file shows the declaration).
# Usage: check_executable.sh EXE MACHINE (i386 or x86-64) SOURCE_DIR
set -euo pipefail
exe=$1
machine=$2
resources="$3/resources"
source "$(dirname "$0")/../support/expect.sh"
triplet=$([[ $machine == i386 ]] && echo i686-w64-mingw32 || echo x86_64-w64-mingw32)
headers=$("$triplet-objdump" -p "$exe")
expect "machine type" "$machine" "$("$triplet-objdump" -f "$exe" | sed -n 's/^architecture: \([^,]*\),.*/\1/p' | sed 's/i386:x86-64/x86-64/')"
expect "GUI subsystem" "00000002	(Windows GUI)" "$(sed -n 's/^Subsystem[[:space:]]*//p' <<<"$headers")"
expect "imports only DLLs of Windows itself" "COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLEACC.DLL OLEAUT32.DLL USER32.DLL" \
    "$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr a-z A-Z | sort | xargs)"

listing=$("$triplet-windres" -i "$exe" -O rc)
# Each resource with the language in force where it stands: "NAME LANGUAGE".
languages=$(awk '/^LANGUAGE/ {language = $0} /Name: "/ {match($0, /"[^"]*"/); print substr($0, RSTART + 1, RLENGTH - 2), language}' <<<"$listing")
named() { grep "^$1 " <<<"$languages" | cut -d' ' -f2- | xargs; }
for resource in MAINICON SMALLICON TFORM1 LAMP_OFF.BMP LAMP_ON.BMP; do
    expect "the resource $resource, once, in Swedish" "LANGUAGE 29, 1" "$(named "$resource")"
done
expect "file and product version" "FILEVERSION 1, 0, 0, 0 PRODUCTVERSION 1, 0, 0, 0" \
    "$(grep -o -E '(FILE|PRODUCT)VERSION [0-9, ]*[0-9]' <<<"$listing" | xargs)"
expect "the version strings" \
    'FileDescription L"Simulator f\366r temperaturreglering" FileVersion "1.0.0.0" InternalName "" OriginalFilename "" ProductName "" ProductVersion "1.0.0.0" Comments ""' \
    "$(sed -n 's/^ *VALUE "\([A-Za-z]*\)", \(L\?"[^"]*"\)$/\1 \2/p' <<<"$listing" | paste -s -d' ')"
expect "Swedish, code page 1252" 'VALUE "Translation", 0x41d, 1252' "$(grep -o 'VALUE "Translation".*' <<<"$listing")"
expect "the process's manifest, once" "1" "$(grep -c '^1 24 /\* RT_MANIFEST \*/' <<<"$listing")"
expect "it declares per-monitor DPI awareness, version 2 first" "PerMonitorV2, PerMonitor" \
    "$(strings "$exe" | sed -n 's/.*<dpiAwareness[^>]*>\(.*\)<\/dpiAwareness>.*/\1/p')"

report
