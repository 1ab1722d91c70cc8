#!/usr/bin/env bash
# Both programs on screens of 150 and 200 per cent (Qt's scale factor; Wine's LogPixels 144 and
# 192), each after 计算 and 关于 so that it shows an address and the instructions: the window's
# client area must be the design's size times the scale. The screenshots stay in SHOTS for a look.
#   scaled_windows.sh FORM1_FACTS SHOTS PROGRAM [TARNWICK.EXE WINEPREFIX]
# Without TARNWICK.EXE (or when it is not built) only PROGRAM, the Qt program, is shown.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
facts=$1 shots=$2 program=$3 exe=${4:-} prefix=${5:-}
mkdir -p "$shots"
read -r _ _ _ _ width height < <("$facts" | grep '^client ')

passed=0 failed=0
check() {  # NAME EXPECTED-WIDTH EXPECTED-HEIGHT SCREENSHOT
  local size
  size=$(identify -format '%w %h' "$4" 2>/dev/null)
  read -r w h <<<"${size:-0 0}"
  if ((w - $2 <= 1 && $2 - w <= 1 && h - $3 <= 1 && $3 - h <= 1)); then
    passed=$((passed + 1)); echo "ok: $1: ${w} × ${h}"
  else
    failed=$((failed + 1)); echo "FAIL: $1: ${w} × ${h}, expected $2 × $3"
  fi
}

for scale in 150 200; do
  want_w=$(((width * scale + 50) / 100)) want_h=$(((height * scale + 50) / 100))
  TARNWICK_PROGRAM=$program bash "$root/scripts/screenshot.sh" linux "$shots/linux-$scale.png" "$scale" >/dev/null
  check "tarnwick at $scale %" "$want_w" "$want_h" "$shots/linux-$scale.png"
  if [[ -n $exe && -f $exe ]] && command -v wine >/dev/null; then
    TARNWICK_PROGRAM=$exe TARNWICK_WINEPREFIX=$prefix bash "$root/scripts/screenshot.sh" wine "$shots/wine-$scale.png" "$scale" >/dev/null
    check "Tarnwick.exe at $scale %" "$want_w" "$want_h" "$shots/wine-$scale.png"
  fi
done
echo "$passed passed, $failed failed (screenshots in $shots)"
((failed == 0))
