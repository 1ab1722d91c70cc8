#!/usr/bin/env bash
# The end-to-end drive against Tarnwick.exe under 32-bit Wine: a fresh Wine prefix, then
# drive_form1.sh with the program started through run-in-wine.sh on the driver's display.
#   drive_wine.sh TARNWICK.EXE PREFIX DRIVE_FORM1-OPTIONS...
# Exits 77 (skipped) when Tarnwick.exe has not been built or Wine is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 prefix=$2
shift 2
[[ -f $exe ]] || { echo "SKIP: $exe is not built (cmake --workflow --preset win32 builds it)"; exit 77; }
command -v wine >/dev/null || { echo "SKIP: Wine is not installed"; exit 77; }
bash "$here/../wine/make-prefix.sh" "$prefix" >/dev/null 2>&1 || { echo "FAIL: the Wine prefix"; exit 1; }
export WINEPREFIX=$prefix TARNWICK_WINE_DISPLAY=keep
bash "$here/drive_form1.sh" "$@" -- bash "$here/../wine/run-in-wine.sh" "$exe"
