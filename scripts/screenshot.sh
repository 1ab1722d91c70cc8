#!/usr/bin/env bash
# Makes the README's screenshot from the real program: Tarnwick on a virtual display after 计算
# (default answer) and 关于, so the window shows an address and the instructions.
#   scripts/screenshot.sh [OUTPUT.png]    (default: docs/tarnwick-linux.png)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/tarnwick-linux.png}
source scripts/lib/display.sh
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

cmake --build --preset linux --target tarnwick >/dev/null
start_virtual_display
build/linux/app/tarnwick &
pids+=($!)
window=$(await_window Tarnwick)
xdotool windowfocus --sync "$window"
# The focus starts in Text1: two Tabs reach 计算, four more reach 关于.
xdotool key Tab Tab space
prompt=$(await_window "输入提示")
xdotool windowfocus --sync "$prompt" key Return
wait_until test -n "$(xclip -o -selection clipboard 2>/dev/null)"
xdotool windowfocus --sync "$window" key Tab Tab Tab Tab space
about=$(await_window "关于")
xdotool windowfocus --sync "$about" key Return
wait_until window_gone "关于"
eval "$(xdotool getwindowgeometry --shell "$window")"
capture "$X" "$Y" "$WIDTH" "$HEIGHT" "$output"
echo "$output"
