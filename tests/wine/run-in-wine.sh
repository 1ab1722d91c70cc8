#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, on a virtual display of its own unless
# TARNWICK_WINE_DISPLAY=keep, and ends with the program's exit code. WINEPREFIX names the prefix
# (see make-prefix.sh).
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/display.sh"
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:-fixme-all} WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
pids=()
finish() {
  wineserver -k 2>/dev/null  # no Wine process outlives the display it was started on
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
if [[ ${TARNWICK_WINE_DISPLAY:-} != keep ]]; then
  start_virtual_display || { echo "run-in-wine.sh: the virtual display did not start" >&2; exit 1; }
fi
wine "$@"
