#!/usr/bin/env bash
# An installer's tables, read with msiinfo: the product, its version and
# manufacturer, its architecture's upgrade code and folder, its files and its
# Start menu entry. For the 32-bit installer, which these machines cannot run.
# Usage: installer_tables.sh MSI x64|x86 VERSION
set -euo pipefail
msi=$1
arch=$2
version=$3
source "$(dirname "$0")/../support/expect.sh"
table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
property() { table Property | awk -F '\t' -v name="$1" '$1 == name { print $2 }'; }
case $arch in
    x64) upgrade_code='{24FEA792-469E-45CE-88B6-AAE1ED42DB6A}' folder=ProgramFiles64Folder template=x64 ;;
    x86) upgrade_code='{A59410DE-0202-41BB-945F-F70D3FA1A677}' folder=ProgramFilesFolder template=Intel ;;
esac

expect "the product is named with the application's title" "Simulator Varnolt - vt 2002" "$(property ProductName)"
expect "its version is the project's" "$version" "$(property ProductVersion)"
expect "its manufacturer is Varnolt" Varnolt "$(property Manufacturer)"
expect "it installs for all users" 1 "$(property ALLUSERS)"
expect "its architecture keeps its one upgrade code" "$upgrade_code" "$(property UpgradeCode)"
expect "the package is for its architecture" "$template" \
    "$(msiinfo suminfo "$msi" | sed -n 's/^Template: \([^;]*\);.*/\1/p')"
expect "it installs into the architecture's Program Files" "INSTALLDIR $folder Varnolt" \
    "$(table Directory | awk -F '\t' '$1 == "INSTALLDIR" { print $1, $2, $3 }')"
expect "its files: the program, the read-me and the copyright" "README.txt copyright.txt varnolt.exe" \
    "$(table File | cut -f 3 | sort | tr '\n' ' ' | sed 's/ $//')"
expect "its Start menu entry, with the main icon, leads to the program" \
    "ProgramMenuFolder|Simulator Varnolt - vt 2002|[INSTALLDIR]varnolt.exe|MainIcon.ico" \
    "$(table Shortcut | awk -F '\t' '{ print $2 "|" $3 "|" $5 "|" $9 }')"
expect "a newer version replaces an older one, and an older one is refused" \
    "$upgrade_code||$version|1|WIX_UPGRADE_DETECTED $upgrade_code|$version||2|WIX_DOWNGRADE_DETECTED" \
    "$(table Upgrade | awk -F '\t' '{ printf "%s%s|%s|%s|%s|%s", (NR > 1 ? " " : ""), $1, $2, $3, $5, $7 }')"
report
