#!/usr/bin/env bash
# A program on screens of 150 and 200 per cent (Qt's scale factor; Wine's LogPixels 144 and 192),
# after 计算 and 关于 so that it shows an address and the instructions: the window's client area
# must be the design's size times the scale. The screenshots stay in SHOTS for a look.
#   scaled_windows.sh FORM1_FACTS SHOTS linux PROGRAM
#   scaled_windows.sh FORM1_FACTS SHOTS wine TARNWICK.EXE WINEPREFIX    (exits 77, skipped, without Wine)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
facts=$1 shots=$2 which=$3 program=$4 prefix=${5:-}
if [[ $which == wine ]] && ! command -v wine >/dev/null; then echo "SKIP: Wine is not installed"; exit 77; fi
mkdir -p "$shots"
read -r _ _ _ _ width height < <("$facts" | grep '^client ')

passed=0 failed=0
for scale in 150 200; do
  want_w=$(((width * scale + 50) / 100)) want_h=$(((height * scale + 50) / 100))
  shot="$shots/$which-$scale.png"
  rm -f "$shot"
  if ! TARNWICK_PROGRAM=$program TARNWICK_WINEPREFIX=$prefix bash "$root/scripts/screenshot.sh" "$which" "$shot" "$scale" >/dev/null; then
    failed=$((failed + 1)); echo "FAIL: $which at $scale %: no screenshot"
    continue
  fi
  read -r w h < <(identify -format '%w %h' "$shot")
  if ((w - want_w <= 1 && want_w - w <= 1 && h - want_h <= 1 && want_h - h <= 1)); then
    passed=$((passed + 1)); echo "ok: $which at $scale %: $w × $h"
  else
    failed=$((failed + 1)); echo "FAIL: $which at $scale %: $w × $h, expected $want_w × $want_h"
  fi
done
echo "$passed passed, $failed failed (screenshots in $shots)"
((failed == 0))
