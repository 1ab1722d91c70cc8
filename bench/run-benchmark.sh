#!/usr/bin/env bash
# Start-up time and peak memory of Tarnwick beside its toolkit's floors, on a virtual display:
# `tarnwick` beside a Qt program that makes the same eleven stock controls and nothing else, and
# beside a bare Qt window with one label; `Tarnwick.exe` beside the same two floors in Win32, under
# the same Wine. Each round runs every program once, in an order that turns round by round, and
# each program is compared with its floors run in the same round; the table gives medians, and the
# stock floor's ratio to a second run of itself shows how much of a ratio is chance. A round in
# which a program fails (no window within 20 s, or no end within 20 s of its closing) is recorded
# as failed and left out of that program's figures. Not a test: it prints figures, and keeps the
# run's results in build/bench/.
#   bench/run-benchmark.sh [ROUNDS]          (default 41; needs the linux and win32 builds' tools)
#   bench/run-benchmark.sh --readme RESULTS...   writes the figures of those runs into README.md
set -euo pipefail
cd "$(dirname "$0")/.."

# How the programs are named in the tables, and what each is compared with.
tables=(
  --label tarnwick="tarnwick (Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6))"
  --label stock_qt="the same eleven stock Qt controls"
  --label stock_qt_again="the same again"
  --label bare_qt="bare Qt window with one label"
  --label Tarnwick.exe="Tarnwick.exe under $(wine --version 2>/dev/null || echo Wine)"
  --label stock_win32.exe="the same eleven stock Win32 controls, same manifest"
  --label stock_win32_again.exe="the same again"
  --label bare_win32.exe="bare Win32 window with one label"
  --compare tarnwick:stock_qt:bare_qt --compare stock_qt_again:stock_qt
  --compare Tarnwick.exe:stock_win32.exe:bare_win32.exe --compare stock_win32_again.exe:stock_win32.exe
)
if [[ ${1:-} == --readme ]]; then
  shift
  exec python3 bench/summarize.py --readme README.md "$@" "${tables[@]}"
fi
rounds=${1:-41}
source scripts/lib/display.sh
source scripts/lib/wine.sh
open_session
on_exit+=("wineserver -k 2>/dev/null")

cmake --build --preset linux --target tarnwick stock_qt bare_qt close_by_frame time_to_window >/dev/null
cmake --build --preset win32 --target Tarnwick stock_win32 bare_win32 >/dev/null
closer=build/linux/bench/close_by_frame
timer=build/linux/bench/time_to_window
start_virtual_display
# The pointer stands off the windows: a button under it would be drawn again as the pointer enters.
xdotool mousemove 0 0
# Everything runs as on a Chinese desktop where it can (the Qt program then loads Qt's Chinese
# captions, and Wine takes the Chinese code page).
if locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then export LANG=zh_CN.UTF-8; else export LANG=C.UTF-8; fi
unset LC_ALL LANGUAGE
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

# One run: the timer starts COMMAND and prints the milliseconds from start until the window titled
# TITLE is mapped and until it is fully drawn (the X server's own notifications, no polling), and
# the processor time the process had used by each; then the program's peak resident memory (KiB)
# by then. `wine` becomes the Windows program's process, so either way the process is the program's.
# FAILED where the window did not show, or the program did not end within 20 s of its closing.
measure() {  # TITLE COMMAND...
  local title=$1
  shift
  local mapped drawn cpu_mapped cpu_drawn pid window peak timer_pid waited=0
  rm -f "$work/timing" && mkfifo "$work/timing"
  "$timer" "$title" "$@" >"$work/timing" &
  timer_pid=$!
  if ! read -r mapped drawn cpu_mapped cpu_drawn pid window <"$work/timing"; then
    wait "$timer_pid" || true
    echo FAILED
    return
  fi
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  "$closer" "$window"
  while kill -0 "$timer_pid" 2>/dev/null && ((waited < 200)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$timer_pid" 2>/dev/null; then
    kill "$pid" "$timer_pid" 2>/dev/null || true
    wait "$timer_pid" || true
    echo FAILED
  elif wait "$timer_pid"; then
    echo "$mapped $drawn $cpu_mapped $cpu_drawn $peak"
  else
    echo FAILED
  fi
}

# name | window title | command; each group is a program and then its floors. The stock-control
# floor runs twice a round: its ratio to itself is what chance alone gives on this machine.
qt=(
  tarnwick Tarnwick build/linux/app/tarnwick
  stock_qt Stock build/linux/bench/stock_qt
  stock_qt_again Stock build/linux/bench/stock_qt
  bare_qt Bare build/linux/bench/bare_qt
)
win32=(
  Tarnwick.exe Tarnwick "wine build/win32/app/Tarnwick.exe"
  stock_win32.exe Stock "wine build/win32/bench/stock_win32.exe"
  stock_win32_again.exe Stock "wine build/win32/bench/stock_win32.exe"
  bare_win32.exe Bare "wine build/win32/bench/bare_win32.exe"
)
mkdir -p build/bench
results=build/bench/results-$(date +%Y%m%d-%H%M%S).txt
{
  echo "# locale $LANG"
  echo "# $(nproc) cores"
  echo "# $(date +%Y-%m-%d)"
} >"$results"
run_group() {  # ROUND NAME TITLE COMMAND NAME TITLE COMMAND ...: each once, from the ROUND-th on
  local round=$1 count i name title
  shift
  count=$(($# / 3))
  local -a group=("$@")
  for ((i = 0; i < count; i++)); do
    local at=$((((round + i) % count) * 3))
    name=${group[at]} title=${group[at + 1]}
    read -r -a command <<<"${group[at + 2]}"
    # The first run of each program only warms up: it reads the program from disk.
    if ((round == 0)); then
      measure "$title" "${command[@]}" >/dev/null
    else
      echo "$name $round $(measure "$title" "${command[@]}")" >>"$results"
      [[ -z ${TARNWICK_BENCH_VERBOSE:-} ]] || tail -n 1 "$results" >&2
    fi
  done
}
for ((round = 0; round <= rounds; round++)); do
  run_group "$round" "${qt[@]}"
  run_group "$round" "${win32[@]}"
done

python3 bench/summarize.py "$results" "${tables[@]}"
echo
echo "The run's results are in $results (bench/run-benchmark.sh --readme RESULTS... puts runs' figures into README.md)."
echo
echo "Tarnwick.exe, where its bytes come from:"
bash bench/exe_size.sh build/win32/app/Tarnwick.map build/win32/app/Tarnwick.exe
