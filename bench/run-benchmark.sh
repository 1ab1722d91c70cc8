#!/usr/bin/env bash
# Start-up time and peak memory of Tarnwick beside its toolkit's floors, on a virtual display:
# `tarnwick` beside a Qt program that makes the same eleven stock controls and nothing else, and
# beside a bare Qt window with one label; `Tarnwick.exe` beside the same two floors in Win32, under
# the same Wine. Each round runs every program once, in an order that turns round by round, and
# once more typing a key into it; each program is compared with its floors run in the same round;
# the table gives medians, and the stock floor's ratio to a second run of itself shows how much of
# a ratio is chance. Then callgrind counts the instructions the Qt program and its floor run. A
# round in which a program fails (no window within 20 s, no answer to the key, or no end within
# 20 s of its closing) is recorded as failed and left out of those figures of that program. Not a
# test: it prints figures, and keeps the run's results in build/bench/.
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

cmake --build --preset linux --target tarnwick stock_qt bare_qt close_by_frame time_to_window count_to_map >/dev/null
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
wineserver=$(pgrep -n wineserver) || { echo "Wine's server did not start." >&2; exit 1; }

# One run: the timer starts COMMAND and reports from the X server's own notifications (no
# polling) the milliseconds from start until the window titled TITLE is mapped and until it is
# fully drawn, and the processor time the process had used by each and once the window was quiet
# (for a Windows program with the processor time Wine's server spent meanwhile); then the
# program's peak resident memory (KiB). `wine` becomes the Windows program's process, so either
# way the process is the program's. With --key, the run instead types a key as soon as the first
# field is drawn and gives the time until the character shows. failed=start (or failed=key) where
# the window did not show (or did not answer), or the program did not end within 20 s of its
# closing.
measure() {  # [--key] TITLE COMMAND...
  local options=()
  [[ $1 != --key ]] || { options+=(--key); shift; }
  [[ $2 != wine ]] || options+=(--with "$wineserver")
  run_timer "${options[@]}" -- "$@"
  if ((${#figures[@]} == 0)); then
    if [[ ${options[0]:-} == --key ]]; then echo failed=key; else echo failed=start; fi
  elif [[ ${options[0]:-} == --key ]]; then
    echo "key=${figures[2]}"
  else
    echo "mapped=${figures[0]} drawn=${figures[1]} cpu_mapped=${figures[3]} cpu_drawn=${figures[4]}" \
      "cpu_quiet=${figures[5]} kib=$peak"
  fi
}

# One count: the Qt program runs under callgrind, which writes out the instructions counted when
# it asks for its window to be mapped (bench/count_to_map.c) and, told by the script, once the
# window has been drawn and the program has gone idle (valgrind runs it some fifty times slower,
# so its text cursor already blinks). Every count starts alike: addresses not randomised, Qt's
# hash tables seeded the same.
count_instructions() {  # TITLE COMMAND...
  local title=$1 mapped quiet
  shift
  rm -f "$work"/callgrind.*
  run_timer --idle --within 120 -- "$title" env QT_HASH_SEED=0 LD_PRELOAD="$PWD/build/linux/bench/libcount_to_map.so" \
    setarch "$(uname -m)" --addr-no-randomize valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.%p" "$@"
  if ((${#figures[@]} == 0)); then
    echo "failed=instructions"
    return
  fi
  mapped=$(awk '/^totals:/ {print $2}' "$work"/callgrind.*.1 2>/dev/null)
  quiet=$(awk '/^totals:/ {print $2}' "$work"/callgrind.*.2 2>/dev/null)
  if [[ -n $mapped && -n $quiet ]]; then echo "ir_mapped=$mapped ir_quiet=$((mapped + quiet))"; else echo "failed=instructions"; fi
}

# Runs the timer on one program and, once it has reported, writes callgrind's count if the
# program runs under callgrind, reads its peak memory and closes it as its frame's close button
# would. Leaves the timer's figures in `figures` (empty if the run failed) and the peak in `peak`.
run_timer() {  # TIMER-OPTIONS... -- TITLE COMMAND...
  local options=() timer_pid waited=0 line
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  figures=() peak=""
  rm -f "$work/timing" && mkfifo "$work/timing"
  "$timer" "${options[@]}" "$@" >"$work/timing" &
  timer_pid=$!
  if ! read -r line <"$work/timing"; then
    wait "$timer_pid" || true
    return
  fi
  read -r -a figures <<<"$line"
  local pid=${figures[6]} window=${figures[7]}
  [[ " $* " != *" --tool=callgrind "* ]] || callgrind_control --dump=quiet "$pid" >/dev/null 2>&1 || figures=()
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  "$closer" "$window"
  while kill -0 "$timer_pid" 2>/dev/null && ((waited < 200)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$timer_pid" 2>/dev/null; then
    kill "$pid" "$timer_pid" 2>/dev/null || true
    wait "$timer_pid" || true
    figures=()
  elif ! wait "$timer_pid"; then
    figures=()
  fi
}

# name | window title | has Form1's fields | command; each group is a program and then its floors.
# The stock-control floor runs twice a round: its ratio to itself is what chance alone gives on
# this machine.
qt=(
  tarnwick Tarnwick yes build/linux/app/tarnwick
  stock_qt Stock yes build/linux/bench/stock_qt
  stock_qt_again Stock yes build/linux/bench/stock_qt
  bare_qt Bare no build/linux/bench/bare_qt
)
win32=(
  Tarnwick.exe Tarnwick yes "wine build/win32/app/Tarnwick.exe"
  stock_win32.exe Stock yes "wine build/win32/bench/stock_win32.exe"
  stock_win32_again.exe Stock yes "wine build/win32/bench/stock_win32.exe"
  bare_win32.exe Bare no "wine build/win32/bench/bare_win32.exe"
)
mkdir -p build/bench
results=build/bench/results-$(date +%Y%m%d-%H%M%S).txt
{
  echo "# locale $LANG"
  echo "# $(nproc) cores"
  echo "# $(date +%Y-%m-%d)"
} >"$results"
record() {  # NAME ROUND FIGURES...
  echo "$*" >>"$results"
  [[ -z ${TARNWICK_BENCH_VERBOSE:-} ]] || echo "$*" >&2
}
# Each program of a group once, from the ROUND-th on; then each with fields once more, typed into.
run_group() {  # ROUND NAME TITLE FIELDS COMMAND NAME TITLE FIELDS COMMAND ...
  local round=$1 count i name title fields
  shift
  count=$(($# / 4))
  local -a group=("$@")
  for pass in start key; do
    for ((i = 0; i < count; i++)); do
      local at=$((((round + i) % count) * 4))
      name=${group[at]} title=${group[at + 1]} fields=${group[at + 2]}
      read -r -a command <<<"${group[at + 3]}"
      local options=()
      if [[ $pass == key ]]; then
        [[ $fields == yes ]] || continue
        options=(--key)
      fi
      # The first run of each program only warms up: it reads the program from disk.
      if ((round == 0)); then
        measure "${options[@]}" "$title" "${command[@]}" >/dev/null
      else
        record "$name" "$round" "$(measure "${options[@]}" "$title" "${command[@]}")"
      fi
    done
  done
}
for ((round = 0; round <= rounds; round++)); do
  run_group "$round" "${qt[@]}"
  run_group "$round" "${win32[@]}"
done
# Instructions move little with the machine, but they move: fontconfig's string comparisons take
# more or fewer instructions as the strings lie in memory, some 0.1% of the count from one start
# to the next. Five counts each for a run of 21 rounds or more; one for a short run, such as the
# test command's, which shows the benchmark works rather than what it finds.
counts=$((rounds >= 21 ? 5 : 1))
for ((count = 1; count <= counts; count++)); do
  record tarnwick "$count" "$(count_instructions Tarnwick build/linux/app/tarnwick)"
  record stock_qt "$count" "$(count_instructions Stock build/linux/bench/stock_qt)"
done

python3 bench/summarize.py "$results" "${tables[@]}"
echo
echo "The run's results are in $results (bench/run-benchmark.sh --readme RESULTS... puts runs' figures into README.md)."
echo
echo "Tarnwick.exe, where its bytes come from:"
bash bench/exe_size.sh build/win32/app/Tarnwick.map build/win32/app/Tarnwick.exe
