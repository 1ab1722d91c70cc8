#!/usr/bin/env bash
# Start-up time and peak memory of Tarnwick beside its toolkit's floor: `tarnwick` beside a bare
# Qt window with one label, `Tarnwick.exe` beside a bare Win32 window under the same Wine; and
# beside each, the same bare window as a Chinese program (a Chinese label; for Win32 also the
# Common Controls 6 manifest), to show what of the difference every Chinese program pays. The
# programs run in turn, several rounds, on a virtual display; the table gives medians. Not a
# test: it prints figures.
#   bench/run-benchmark.sh [ROUNDS]     (default 7; needs the linux and win32 builds' tools)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
source scripts/lib/display.sh
source scripts/lib/wine.sh
open_session
on_exit+=("wineserver -k 2>/dev/null")

cmake --build --preset linux --target tarnwick bare_qt bare_qt_chinese close_by_frame time_to_window >/dev/null
cmake --build --preset win32 --target Tarnwick bare_win32 bare_win32_chinese >/dev/null
closer=build/linux/bench/close_by_frame
timer=build/linux/bench/time_to_window
start_virtual_display
export WINEPREFIX=$PWD/build/win32/wineprefix-bench WINEDEBUG=-all
make_wine_prefix "$WINEPREFIX" >/dev/null 2>&1
# Wine's session (its server, services and desktop process) stays up for the whole run, as on a
# desktop already running a Windows program: otherwise whichever Windows program starts first
# after a pause pays for starting Wine's services again.
wineserver -p
mkfifo "$work/session"
sleep infinity >"$work/session" &
pids+=($!)
wine cmd.exe <"$work/session" >/dev/null 2>&1 &
pids+=($!)

# One run: prints the milliseconds from start until the window titled TITLE is mapped and until
# it is fully drawn (the X server's own notifications, no polling), and the program's peak
# resident memory (KiB) by then. The timer starts COMMAND itself; `wine` becomes the Windows
# program's process, so either way the process it reports is the program's.
measure() {  # TITLE COMMAND...
  local title=$1
  shift
  local mapped drawn pid window peak timer_pid
  rm -f "$work/timing" && mkfifo "$work/timing"
  "$timer" "$title" "$@" >"$work/timing" &
  timer_pid=$!
  read -r mapped drawn pid window <"$work/timing"
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  "$closer" "$window"
  wait "$timer_pid"
  echo "${mapped%.*} ${drawn%.*} $peak"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

declare -A maps draws memories
run() {  # NAME TITLE COMMAND...
  local name=$1
  shift
  read -r mapped drawn kib < <(measure "$@")
  maps[$name]+="$mapped "
  draws[$name]+="$drawn "
  memories[$name]+="$kib "
  [[ -z ${TARNWICK_BENCH_VERBOSE:-} ]] || echo "$name mapped $mapped ms, drawn $drawn ms, $kib KiB" >&2
}

# name | window title | command
programs=(
  tarnwick Tarnwick build/linux/app/tarnwick
  bare_qt Bare build/linux/bench/bare_qt
  bare_qt_chinese Bare build/linux/bench/bare_qt_chinese
  Tarnwick.exe Tarnwick build/win32/app/Tarnwick.exe
  bare_win32.exe Bare build/win32/bench/bare_win32.exe
  bare_win32_chinese.exe Bare build/win32/bench/bare_win32_chinese.exe
)
run_program() {  # NAME TITLE PATH; the first run of each only warms up (it reads from disk)
  local -a command=("$3")
  [[ $3 != *.exe ]] || command=(wine "$3")
  if [[ -z ${warm[$1]:-} ]]; then
    measure "$2" "${command[@]}" >/dev/null
    warm[$1]=yes
  fi
  run "$1" "$2" "${command[@]}"
}
declare -A warm
for ((round = 1; round <= rounds; round++)); do
  for ((i = 0; i < ${#programs[@]}; i += 3)); do
    run_program "${programs[@]:i:3}"
  done
done

median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
row() {  # LABEL NAME
  printf '| %s | %d | %d | %.1f |\n' "$1" "$(median_of "${maps[$2]}")" "$(median_of "${draws[$2]}")" \
    "$(echo "$(median_of "${memories[$2]}") / 1024" | bc -l)"
}
over() {  # NAME FLOOR: how far above the floor's time to a drawn window, in per cent
  local ms floor
  ms=$(median_of "${draws[$1]}") floor=$(median_of "${draws[$2]}")
  echo "$(((100 * ms + floor / 2) / floor - 100)) %"
}
echo
echo "Medians of $rounds rounds, $(nproc) cores, $(date +%Y-%m-%d):"
echo
echo "| program | start to window mapped (ms) | start to window drawn (ms) | peak memory (MiB) |"
echo "|---|---|---|---|"
row "tarnwick (Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6))" tarnwick
row "bare Qt window with one label" bare_qt
row "bare Qt window with one Chinese label" bare_qt_chinese
row "Tarnwick.exe under $(wine --version)" Tarnwick.exe
row "bare Win32 window under the same Wine" bare_win32.exe
row "bare Win32 window, Common Controls 6, one Chinese label in 宋体" bare_win32_chinese.exe
echo
echo "Start to window drawn:"
echo "  tarnwick: $(over tarnwick bare_qt) above the floor, $(over tarnwick bare_qt_chinese) above the Chinese floor"
echo "  Tarnwick.exe: $(over Tarnwick.exe bare_win32.exe) above the floor, $(over Tarnwick.exe bare_win32_chinese.exe) above the Chinese floor"
echo
echo "Tarnwick.exe, where its bytes come from:"
bash bench/exe_size.sh build/win32/app/Tarnwick.map build/win32/app/Tarnwick.exe
