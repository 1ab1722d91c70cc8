#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and starts it. Without a display it starts Tarnwick on
# a virtual one instead, saves a screenshot of its window and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${TARNWICK_BUILD_PACKAGES[@]}" "${TARNWICK_RUN_PACKAGES[@]}" "${TARNWICK_TEST_PACKAGES[@]}"
cmake --preset linux >/dev/null
cmake --build --preset linux --target tarnwick

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec build/linux/app/tarnwick
fi

source scripts/lib/display.sh
open_session
start_virtual_display
build/linux/app/tarnwick &
pids+=($!)
window=$(await_window Tarnwick) || { echo "Tarnwick did not show its window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p build/screenshots
capture "$X" "$Y" "$WIDTH" "$HEIGHT" build/screenshots/tarnwick.png
echo "No display here: Tarnwick ran on a virtual display; its window is in $PWD/build/screenshots/tarnwick.png"
