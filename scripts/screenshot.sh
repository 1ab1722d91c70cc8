#!/usr/bin/env bash
# Makes the README's screenshots from the real programs: Tarnwick on a virtual display after 计算
# (default answer) and 关于, so the window shows an address and the instructions.
#   scripts/screenshot.sh linux [OUTPUT.png [SCALE%]]   the Qt program (default: docs/tarnwick-linux.png)
#   scripts/screenshot.sh wine [OUTPUT.png [SCALE%]]    Tarnwick.exe under Wine (default: docs/tarnwick-wine.png)
# SCALE% (default 100) runs the program at that density: Qt's scale factor, Wine's LogPixels.
# It drives the program with the end-to-end harness's desktop (tests/e2e).
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-linux}
output=${2:-docs/tarnwick-$which.png}
scale=${3:-100}
source scripts/lib/packages.sh
ensure_packages python3-xlib xvfb openbox xdotool xclip imagemagick
if [[ $which == wine ]]; then
  cmake --build --preset win32 --target Tarnwick clipboard_tool >/dev/null
  /usr/bin/python3 tests/e2e/screenshot.py wine build/win32/app/Tarnwick.exe "$output" "$scale" \
    build/win32/tests/clipboard_tool.exe
else
  cmake --build --preset linux --target tarnwick >/dev/null
  /usr/bin/python3 tests/e2e/screenshot.py linux build/linux/app/tarnwick "$output" "$scale"
fi
