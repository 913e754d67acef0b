#!/usr/bin/env bash
# The 64-bit installer under Wine, on a Windows machine of the test's own (a
# fresh prefix): installed for all users, the installed program opens in its
# start state and ends with exit code 0, the Start menu entry leads to it, a
# higher version installs over it as one product, and uninstalling leaves
# nothing of it behind.
# Usage: installer_test.sh WINE_RUN MSI FILES_DIR SOURCE_DIR VERSION
# (FILES_DIR: the installer's files, from which a higher version is made)
set -euo pipefail
wine_run=$1
msi=$2
files=$3
source_dir=$4
version=$5
# An installer compares the first three parts of a version.
newer_version=$(awk -F . -v OFS=. '{ $3 += 1; print }' <<<"$version")
here=$(cd "$(dirname "$0")" && pwd)
x11="$here/../e2e/x11.py"
source "$here/../support/expect.sh"
source "$here/../support/display.sh"

work=$(mktemp -d)
export VARNOLT_WINE_PREFIX="$work/prefix"
start_display
finish() {
    "$wine_run" wineserver -k 2>/dev/null || true
    kill "$display_server" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

drive="$VARNOLT_WINE_PREFIX/drive_c"
folder="$drive/Program Files/Varnolt"
program='C:\Program Files\Varnolt\varnolt.exe'
title="Simulator Varnolt - vt 2002"
msiexec() { "$wine_run" msiexec "$@" /qn; }
# The product's entries among the installed programs, as "name version" lines.
entries() {
    "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk -v title="$title" '/^HKEY/ { name = "" } $1 == "DisplayName" { $1 = $2 = ""; sub(/^ +/, ""); name = $0 }
            $1 == "DisplayVersion" && name == title { print name, $3 }'
}
# Wine makes the entry for the user that installs; a Windows machine, for all
# users. Either way it is one link.
shortcuts() { find "$drive" -name "$title.lnk" 2>/dev/null; }

msiexec /i "$msi"
expect "the installer ends with exit code 0" 0 "$?"
expect "the program, its read-me and copyright are in Program Files" "README.txt copyright.txt varnolt.exe" \
    "$(cd "$folder" && echo *)"
expect "the installed program is the one built" same "$(cmp -s "$folder/varnolt.exe" "$files/varnolt.exe" && echo same)"
expect "the read-me names the version" "version $version" "$(grep -oF "version $version" "$folder/README.txt")"
expect "the installed programs list it once, with its version" "$title $version" "$(entries)"
link=$(shortcuts)
expect "the Start menu has one entry named with the title" 1 "$(grep -c . <<<"$link")"
expect "the entry leads to the installed program" "$program" "$(strings "$link" | grep -Fx "$program" | head -n 1)"

# The installed program, started as the entry starts it.
"$wine_run" "$program" &
simulator=$!
window=$(timeout 60 xdotool search --sync --name '^Simulator - Varnolt - vt 2002$' | head -n 1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
expect "the installed program opens its window with six unlit lamps and two empty places" \
    "unlit unlit empty empty unlit unlit unlit unlit" "$(python3 "$x11" lamps "$X" "$Y" "$source_dir")"
python3 "$x11" close "$window"
status=0
timeout 20 tail --pid="$simulator" -f /dev/null || status=timeout
wait "$simulator" || status=$?
expect "closed, the installed program ends with exit code 0" 0 "$status"

# A higher version of the same architecture: its own read-me tells them apart.
newer="$work/newer"
mkdir "$newer"
cp "$files"/* "$newer/"
sed -i "s/version $version/version $newer_version/" "$newer/README.txt"
"$source_dir/resources/installer/make_msi.sh" x64 "$newer_version" "$newer" "$work/newer.msi"
msiexec /i "$work/newer.msi"
expect "the higher version installs over the first" 0 "$?"
expect "the installed programs list one entry, the higher version" "$title $newer_version" "$(entries)"
expect "its files replace the first version's" "version $newer_version" \
    "$(grep -oF "version $newer_version" "$folder/README.txt")"
expect "the Start menu still has one entry" 1 "$(shortcuts | grep -c .)"

msiexec /x "$work/newer.msi"
expect "uninstalling ends with exit code 0" 0 "$?"
expect "no file of the program is left" none "$([[ -e "$folder" ]] && echo left || echo none)"
expect "no Start menu entry is left" "" "$(shortcuts)"
expect "the installed programs no longer list it" "" "$(entries)"
report
