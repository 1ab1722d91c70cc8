#!/usr/bin/env bash
# Installs what building and running Tarnwick need and is missing, builds it and starts it.
# Without a display it also installs a virtual one, starts Tarnwick there, saves a screenshot of its
# window and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
headless=()
[[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] || headless=("${TARNWICK_HEADLESS_PACKAGES[@]}")
ensure_packages "${TARNWICK_BUILD_PACKAGES[@]}" "${TARNWICK_RUN_PACKAGES[@]}" "${headless[@]}"
cmake --preset linux-app >/dev/null
cmake --build --preset linux-app
program=build/linux-app/app/tarnwick

if ((${#headless[@]} == 0)); then
  exec "$program"
fi

source scripts/lib/display.sh
open_session
start_virtual_display
"$program" 2>"$work/tarnwick.log" &
pids+=($!)
window=$(await_window Tarnwick) || { cat "$work/tarnwick.log" >&2; echo "Tarnwick did not show its window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p build/screenshots
capture "$X" "$Y" "$WIDTH" "$HEIGHT" build/screenshots/tarnwick.png
echo "No display here: Tarnwick ran on a virtual display; its window is in $PWD/build/screenshots/tarnwick.png"
