#!/usr/bin/env bash
# The Debian package as a user gets it: its files and control fields, the
# desktop entry and metainfo it installs, the program it unpacks opening its
# window, and lintian's verdict. Usage: check_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
root=$work/root
source "$here/../support/expect.sh"
field() { dpkg-deb --field "$deb" "$1"; }
holds() { [[ "$2" == *"$1"* ]] && echo yes || echo "no ($2)"; }

dpkg-deb -x "$deb" "$root"

expect "the package holds the program, its desktop files, icons and documents" "$(cat <<'LIST'
./usr/bin/varnolt
./usr/share/applications/org.varnolt.simulator.desktop
./usr/share/doc/varnolt/changelog.gz
./usr/share/doc/varnolt/copyright
./usr/share/icons/hicolor/128x128/apps/varnolt.png
./usr/share/icons/hicolor/32x32/apps/varnolt.png
./usr/share/icons/hicolor/64x64/apps/varnolt.png
./usr/share/man/man1/varnolt.1.gz
./usr/share/metainfo/org.varnolt.simulator.metainfo.xml
LIST
)" "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
expect "every file belongs to root" "root/root" "$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)"

version=$(field Version)
metainfo=$root/usr/share/metainfo/org.varnolt.simulator.metainfo.xml
expect "the package's version is the version record's" "1.0.0.0" "$version"
expect "the metainfo's release is the package's version" "$version" \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")"
expect "the changelog's version is the package's" "varnolt ($version)" \
    "$(zcat "$root/usr/share/doc/varnolt/changelog.gz" | head -n 1 | cut -d' ' -f1-2)"
expect "the file is named for package, version and architecture" \
    "varnolt_${version}_$(dpkg --print-architecture).deb" "$(basename "$deb")"
expect "the package is for this machine's architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
depends=$(field Depends)
expect "it depends on Qt 6 Widgets" yes "$(holds libqt6widgets6 "$depends")"
expect "it depends on Qt's platform plugins" yes "$(holds qt6-qpa-plugins "$depends")"
expect "it depends on the window's fonts" yes "$(holds fonts-liberation "$depends")"
expect "it recommends Qt's Wayland plugin, for a Wayland desktop" yes "$(holds qt6-wayland "$(field Recommends)")"
expect "section and priority" "science optional" "$(field Section) $(field Priority)"
expect "a maintainer with an address" yes "$( [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] && echo yes || echo no)"
expect "the description's synopsis is the metainfo's summary" \
    "$(sed -n 's/.*<summary>\(.*\)<\/summary>.*/\1/p' "$metainfo")" "$(field Description | head -n 1)"
expect "the long description is there" yes "$( (($(field Description | wc -l) > 1)) && echo yes || echo no)"

expect "the installed desktop entry validates" "" \
    "$(desktop-file-validate "$root/usr/share/applications/org.varnolt.simulator.desktop" 2>&1)"
expect "the installed metainfo validates" 0 \
    "$(appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream" 2>&1; echo $?)"
for size in 32 64 128; do
    expect "the ${size}x${size} icon" "${size} x ${size}" \
        "$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/varnolt.png" | grep -o "[0-9]* x [0-9]*")"
done

# The unpacked program opens its window.
source "$here/../support/display.sh"
start_display
trap 'kill $display_server 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work
"$root/usr/bin/varnolt" 2>/dev/null &
simulator=$!
window=$(timeout 20 xdotool search --sync --name '^Simulator - Varnolt - vt 2002$' | head -n 1 || true)
expect "the unpacked program opens its window, captioned" yes "$([[ -n "$window" ]] && echo yes || echo no)"
[[ -n "$window" ]] && python3 "$here/../e2e/x11.py" close "$window"
status=0
timeout 10 tail --pid="$simulator" -f /dev/null || status=timeout
wait "$simulator" || status=$?
expect "closing it ends the program with exit code 0" 0 "$status"

verdict=$(lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true)
expect "lintian finds no error and no warning" "" "$verdict"

report
