#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, on a virtual display of its own unless
# TARNWICK_WINE_DISPLAY=keep, and ends with the program's exit code. WINEPREFIX names the prefix
# (tests/wine/make-prefix.sh makes one), whose architecture must be the program's.
set -uo pipefail
here=$(dirname "$0")
source "$here/../../scripts/lib/display.sh"
source "$here/../../scripts/lib/wine.sh"
open_session
on_exit+=("wineserver -k 2>/dev/null")  # no Wine process outlives the display it was started on
if [[ $1 == *.exe && -f ${WINEPREFIX:-}/system.reg ]]; then
  needs=$(wine_arch_of "$1") has=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg")
  [[ $needs == "$has" ]] || { echo "run-in-wine.sh: $1 needs a $needs prefix; $WINEPREFIX is $has" >&2; exit 2; }
fi
if [[ ${TARNWICK_WINE_DISPLAY:-} != keep ]]; then
  start_virtual_display || { echo "run-in-wine.sh: the virtual display did not start" >&2; exit 1; }
fi
wine "$@"
