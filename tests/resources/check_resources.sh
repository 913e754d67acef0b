#!/usr/bin/env bash
# The program's resources: the lamp pictures and icon are what their generators
# make, the version record compiles to the declared fields, and the desktop
# entry and metainfo validate.
# Usage: check_resources.sh SOURCE_DIR BUILT_RESOURCES_DIR (where the build put the
# configured version record, desktop entry and metainfo)
set -euo pipefail
resources="$1/resources"
built="$2"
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
for file in lamp_off.bmp lamp_on.bmp mainicon.ico smallicon.ico varnolt.png varnolt-64.png varnolt-128.png \
    varnolt-192.png varnolt-512.png varnolt-maskable-512.png; do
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
check "version record compiles" "$windres" --preprocessor=cpp -J rc -O res -I "$resources" -i "$built/varnolt.rc" -o "$work/varnolt.res"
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

check "desktop entry validates" desktop-file-validate "$built/org.varnolt.simulator.desktop"
check "metainfo validates" appstreamcli validate --no-net --pedantic "$built/org.varnolt.simulator.metainfo.xml"
check "the larger icons are the 32 x 32 pixels made into squares" python3 - "$resources" <<'PY'
import struct, sys, zlib

def rgba_rows(path):
    """The rows of an unfiltered 8-bit RGBA PNG, as the generator writes them."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"])
    assert (depth, colour) == (8, 6), path
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 4 * width
    assert all(raw[y * stride] == 0 for y in range(height)), path
    return [[raw[y * stride + 1 + 4 * x:y * stride + 5 + 4 * x] for x in range(width)] for y in range(height)]

small = rgba_rows(f"{sys.argv[1]}/varnolt.png")
for size in (64, 128):
    large = rgba_rows(f"{sys.argv[1]}/varnolt-{size}.png")
    factor = size // 32
    assert (len(large), len(large[0])) == (size, size), size
    for y in range(size):
        for x in range(size):
            assert large[y][x] == small[y // factor][x // factor], (size, x, y)
PY

echo "$failures failed"
((failures == 0))
