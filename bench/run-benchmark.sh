#!/usr/bin/env bash
# Start-up time and peak memory of Tarnwick beside its toolkit's floor: `tarnwick` beside a bare
# Qt window with one label, `Tarnwick.exe` beside a bare Win32 window under the same Wine. The
# programs of each pair run alternately, several rounds, on a virtual display; the table gives
# medians. Not a test: it prints figures.
#   bench/run-benchmark.sh [ROUNDS]     (default 7; needs the linux and win32 builds' tools)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
source scripts/lib/display.sh
work=$(mktemp -d)
pids=()
trap 'wineserver -k 2>/dev/null; kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

cmake --build --preset linux --target tarnwick bare_qt close_by_frame time_to_window >/dev/null
cmake --build --preset win32 --target Tarnwick bare_win32 >/dev/null
closer=build/linux/tests/e2e/close_by_frame
timer=build/linux/bench/time_to_window
start_virtual_display
export WINEPREFIX=$PWD/build/win32/wineprefix-bench WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash tests/wine/make-prefix.sh "$WINEPREFIX" >/dev/null 2>&1
wineserver -p  # Wine's own server stays up between runs, as on a desktop that has run Wine before

# One run: prints the milliseconds from start until the window titled TITLE is mapped (the X
# server's own notification, no polling), and the peak resident memory (KiB) by then of the
# process whose command line contains PATTERN.
measure() {  # TITLE PATTERN COMMAND...
  local title=$1 pattern=$2
  shift 2
  local ms launched window pid peak timer_pid
  rm -f "$work/timing" && mkfifo "$work/timing"
  "$timer" "$title" "$@" >"$work/timing" &
  timer_pid=$!
  read -r ms launched window <"$work/timing"
  pid=$(pgrep -n -f -- "$pattern")
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  "$closer" "$window"
  wait "$timer_pid"
  echo "${ms%.*} $peak"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

declare -A times memories
run() {  # NAME TITLE PATTERN COMMAND...
  local name=$1
  shift
  read -r ms kib < <(measure "$@")
  times[$name]+="$ms "
  memories[$name]+="$kib "
  [[ -z ${TARNWICK_BENCH_VERBOSE:-} ]] || echo "$name $ms ms $kib KiB" >&2
}

# One warm-up each, not counted: the first start reads everything from disk.
measure Tarnwick build/linux/app/tarnwick build/linux/app/tarnwick >/dev/null
measure Bare build/linux/bench/bare_qt build/linux/bench/bare_qt >/dev/null
measure Tarnwick app/Tarnwick.exe wine build/win32/app/Tarnwick.exe >/dev/null
measure Bare bench/bare_win32.exe wine build/win32/bench/bare_win32.exe >/dev/null
for ((round = 1; round <= rounds; round++)); do
  run tarnwick Tarnwick build/linux/app/tarnwick build/linux/app/tarnwick
  run bare_qt Bare build/linux/bench/bare_qt build/linux/bench/bare_qt
  run Tarnwick.exe Tarnwick app/Tarnwick.exe wine build/win32/app/Tarnwick.exe
  run bare_win32.exe Bare bench/bare_win32.exe wine build/win32/bench/bare_win32.exe
done

row() {  # LABEL NAME
  local ms kib
  ms=$(tr ' ' '\n' <<<"${times[$2]}" | grep . | median)
  kib=$(tr ' ' '\n' <<<"${memories[$2]}" | grep . | median)
  printf '| %s | %d | %.1f |\n' "$1" "$ms" "$(echo "$kib / 1024" | bc -l)"
}
echo
echo "Medians of $rounds rounds, $(nproc) cores, $(date +%Y-%m-%d):"
echo
echo "| program | start to window shown (ms) | peak memory (MiB) |"
echo "|---|---|---|"
row "tarnwick (Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6))" tarnwick
row "bare Qt window with one label" bare_qt
row "Tarnwick.exe under $(wine --version)" Tarnwick.exe
row "bare Win32 window under the same Wine" bare_win32.exe
echo
echo "Tarnwick.exe: $(stat -c %s build/win32/app/Tarnwick.exe) bytes"
