#!/usr/bin/env bash
# The end-to-end drive against Tarnwick.exe under Wine: a fresh Wine prefix, then drive_form1.sh
# with the program started through run-in-wine.sh on the driver's display.
#   drive_wine.sh TARNWICK.EXE CLIPBOARD_TOOL.EXE PREFIX [--version WINDOWS-VERSION] DRIVE_FORM1-OPTIONS...
# WINDOWS-VERSION (winxp, win7, win10; Wine's default otherwise) is the version Wine reports.
# Exits 77 (skipped) when Wine is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 tool=$2 prefix=$3
shift 3
version=()
if [[ ${1:-} == --version ]]; then version=(--version "$2"); shift 2; fi
command -v wine >/dev/null || { echo "SKIP: Wine is not installed"; exit 77; }
source "$here/../../scripts/lib/wine.sh"
make_wine_prefix "$prefix" --arch "$(wine_arch_of "$exe")" "${version[@]}" >/dev/null 2>&1 ||
  { echo "FAIL: the Wine prefix"; exit 1; }
if [[ ${#version[@]} -gt 0 ]]; then
  echo "Wine reports $(WINEPREFIX=$prefix WINEDEBUG=-all wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' \
    /v ProductName 2>/dev/null | sed -n 's/.*REG_SZ *//p' | tr -d '\r')"
  WINEPREFIX=$prefix wineserver -w  # its session had no display; the drive's starts on the drive's
fi
export WINEPREFIX=$prefix TARNWICK_WINE_DISPLAY=keep
bash "$here/drive_form1.sh" --wine "$tool" "$@" -- bash "$here/../wine/run-in-wine.sh" "$exe"
