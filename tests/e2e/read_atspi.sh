#!/usr/bin/env bash
# The program as a screen reader receives it: on a virtual X display, with a session bus and the
# accessibility bus on it, the program's accessibility bridge on, read through AT-SPI by
# atspi_form1.py. Exits 77 (skipped) when AT-SPI or pyatspi is missing.
#   read_atspi.sh PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/display.sh"
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
open_session
start_virtual_display || { echo "FAIL: the virtual display did not start"; exit 1; }
export TARNWICK_PROGRAM=$1 TARNWICK_HERE=$here TARNWICK_WORK=$work
# Inside a session bus of its own: the accessibility bus, the program, the reader.
dbus-run-session -- bash -c '
  source "$TARNWICK_HERE/../../scripts/lib/display.sh"
  '"$launcher"' --launch-immediately >"$TARNWICK_WORK/atspi.log" 2>&1 &
  launcher=$!
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$TARNWICK_PROGRAM" >"$TARNWICK_WORK/program.log" 2>&1 &
  program=$!
  window=$(await_window Tarnwick) || { echo "FAIL: the window titled Tarnwick appears"; kill $program $launcher; exit 1; }
  /usr/bin/python3 "$TARNWICK_HERE/atspi_form1.py" "$window"
  code=$?
  kill $program $launcher
  wait
  exit $code
' 2> >(grep -v "Failed to set fd limit" >&2)
