#!/usr/bin/env bash
# Builds the Windows installer of one architecture with wixl from a folder that
# holds varnolt.exe, README.txt, copyright.txt and mainicon.ico.
# Usage: make_msi.sh x64|x86 VERSION FILES_DIR OUTPUT.msi
set -euo pipefail
arch=$1 version=$2 files=$3 output=$4
# Each architecture keeps one upgrade code for good: it is what lets a newer
# installer of that architecture find and replace an older one.
case $arch in
    x64) upgrade_code=24FEA792-469E-45CE-88B6-AAE1ED42DB6A folder=ProgramFiles64Folder win64=yes ;;
    x86) upgrade_code=A59410DE-0202-41BB-945F-F70D3FA1A677 folder=ProgramFilesFolder win64=no ;;
    *) echo "make_msi.sh: no architecture $arch" >&2; exit 2 ;;
esac
source=$(cd "$(dirname "$0")" && pwd)/varnolt.wxs
output=$(realpath -m "$output")
# wixl finds the files relative to the folder it runs in.
cd "$files"
wixl -a "$arch" -D Version="$version" -D UpgradeCode="$upgrade_code" -D ProgramFilesFolder="$folder" \
    -D Win64="$win64" -o "$output" "$source"
