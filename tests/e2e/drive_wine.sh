#!/usr/bin/env bash
# The end-to-end drive against Tarnwick.exe under Wine: a fresh Wine prefix, then drive_form1.sh
# with the program started through run-in-wine.sh on the driver's display.
#   drive_wine.sh TARNWICK.EXE CLIPBOARD_TOOL.EXE PREFIX DRIVE_FORM1-OPTIONS...
# Exits 77 (skipped) when Wine is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 tool=$2 prefix=$3
shift 3
command -v wine >/dev/null || { echo "SKIP: Wine is not installed"; exit 77; }
source "$here/../../scripts/lib/wine.sh"
make_wine_prefix "$prefix" --arch "$(wine_arch_of "$exe")" >/dev/null 2>&1 || { echo "FAIL: the Wine prefix"; exit 1; }
export WINEPREFIX=$prefix TARNWICK_WINE_DISPLAY=keep
bash "$here/drive_form1.sh" --wine "$tool" "$@" -- bash "$here/../wine/run-in-wine.sh" "$exe"
