#!/usr/bin/env bash
# The program's resources: the lamp pictures and icon are what their generators
# make, the version record compiles to the declared fields, and the desktop
# entry and metainfo validate.
set -euo pipefail
resources="$1/resources"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}

python3 "$resources/make_lamps.py" "$work"
python3 "$resources/make_icon.py" "$work"
for file in lamp_off.bmp lamp_on.bmp mainicon.ico varnolt.png; do
    check "$file is what its generator makes" cmp "$work/$file" "$resources/$file"
done

check "lamp bitmaps are 374-byte 32 x 16 4-bit BMPs" python3 - "$resources" <<'PY'
import struct, sys
for name in ("lamp_off.bmp", "lamp_on.bmp"):
    data = open(f"{sys.argv[1]}/{name}", "rb").read()
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data)
    info = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert (magic, size, offset, len(data)) == (b"BM", 374, 118, 374), name
    assert info == (40, 32, 16, 1, 4, 0, 256, 2834, 2834, 16, 0), (name, info)
PY

windres=i686-w64-mingw32-windres
check "version record compiles" "$windres" --preprocessor=cpp -J rc -O res -i "$resources/varnolt.rc" -o "$work/varnolt.res"
check "version record reads back" "$windres" -J res -O rc -i "$work/varnolt.res" -o "$work/back.rc"
check "version record holds the declared fields" python3 - "$work/back.rc" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="latin-1").read()
expected = [
    r"LANGUAGE 29, 1", r"FILEVERSION 1, 0, 0, 0", r"PRODUCTVERSION 1, 0, 0, 0",
    r"FILEFLAGSMASK 0x3f", r"FILEOS 0x4", r"FILETYPE 0x1",
    r'BLOCK "041D04E4"', r'VALUE "Translation", 0x41d, 1252',
]
for pattern in expected:
    assert re.search(re.escape(pattern), text, re.I), pattern
# windres leaves out the fields that are 0.
for field in ("FILEFLAGS", "FILESUBTYPE"):
    value = re.search(field + r" (\S+)\n", text)
    assert value is None or int(value.group(1), 0) == 0, field
keys = re.findall(r'VALUE "(\w+)", L?"((?:[^"\\]|\\.)*)"', text)
assert [k for k, _ in keys] == ["FileDescription", "FileVersion", "InternalName", "OriginalFilename",
                                "ProductName", "ProductVersion", "Comments"], keys
values = dict(keys)
assert values["FileDescription"].startswith("Simulator f\\366r temperaturreglering"), values
assert values["FileVersion"].startswith("1.0.0.0") and values["ProductVersion"].startswith("1.0.0.0")
for key in ("InternalName", "OriginalFilename", "ProductName", "Comments"):
    assert values[key] in ("", "\\0"), (key, values[key])
assert re.search(r"MAINICON\s+ICON", text) or "GROUP_ICON" in text.upper() or "MAINICON" in text, "no MAINICON"
PY

check "desktop entry validates" desktop-file-validate "$resources/varnolt.desktop"
check "metainfo validates" appstreamcli validate --no-net --pedantic "$resources/varnolt.metainfo.xml"

echo "$failures failed"
((failures == 0))
