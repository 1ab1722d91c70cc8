#!/usr/bin/env bash
# Makes the README's screenshots from the real programs: Tarnwick on a virtual display after 计算
# (default answer) and 关于, so the window shows an address and the instructions.
#   scripts/screenshot.sh linux [OUTPUT.png [SCALE%]]   the Qt program (default: docs/tarnwick-linux.png)
#   scripts/screenshot.sh wine [OUTPUT.png [SCALE%]]    Tarnwick.exe under Wine (default: docs/tarnwick-wine.png)
# SCALE% (default 100) runs the program at that density: Qt's scale factor, Wine's LogPixels.
# TARNWICK_PROGRAM names an already built program to show instead of building one, and
# TARNWICK_WINEPREFIX the Wine prefix to make for it.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-linux}
output=${2:-docs/tarnwick-$which.png}
scale=${3:-100}
export TARNWICK_SCREEN=${TARNWICK_SCREEN:-$((1280 * scale / 100))x$((1024 * scale / 100))x24}
source scripts/lib/display.sh
die() { echo "screenshot.sh: $*" >&2; exit 1; }
open_session
start_virtual_display || die "the virtual display did not start"

if [[ $which == wine ]]; then
  source scripts/lib/wine.sh
  program=${TARNWICK_PROGRAM:-build/win32/app/Tarnwick.exe}
  [[ -n ${TARNWICK_PROGRAM:-} ]] || cmake --build --preset win32 --target Tarnwick >/dev/null
  export WINEPREFIX=${TARNWICK_WINEPREFIX:-$PWD/build/win32/wineprefix-screenshot} TARNWICK_WINE_DISPLAY=keep
  make_wine_prefix "$WINEPREFIX" --arch "$(wine_arch_of "$program")" --dpi $((96 * scale / 100)) >/dev/null 2>&1 ||
    die "the Wine prefix could not be made"
  on_exit+=("wineserver -k 2>/dev/null")
  bash tests/wine/run-in-wine.sh "$program" >"$work/program.log" 2>&1 &
else
  program=${TARNWICK_PROGRAM:-build/linux/app/tarnwick}
  [[ -n ${TARNWICK_PROGRAM:-} ]] || cmake --build --preset linux --target tarnwick >/dev/null
  QT_SCALE_FACTOR=$(echo "$scale / 100" | bc -l) "$program" >"$work/program.log" 2>&1 &
fi
pids+=($!)
window=$(await_window Tarnwick) || die "Tarnwick's window did not appear: $(tail -3 "$work/program.log")"
xdotool windowfocus --sync "$window"
# The focus starts in Text1: two Tabs reach 计算, four more reach 关于.
xdotool key Tab Tab space
prompt=$(await_window "输入提示") || die "计算 did not open the prompt"
xdotool windowfocus --sync "$prompt" key Return
clipboard_filled() { [[ -n "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" ]]; }
wait_until clipboard_filled || die "no address reached the clipboard"
xdotool windowfocus --sync "$window" key Tab Tab Tab Tab space
about=$(await_window "关于") || die "关于 did not open the About box"
xdotool windowfocus --sync "$about" key Return
wait_until window_gone "关于" || die "the About box did not close"
eval "$(xdotool getwindowgeometry --shell "$window")"
capture "$X" "$Y" "$WIDTH" "$HEIGHT" "$output"
echo "$output"
