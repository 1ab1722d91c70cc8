#!/usr/bin/env bash
# Uses Form1 from outside, as a person would: the built program in a real window on a virtual X
# display (Xvfb at 96 dpi), mouse and keyboard from xdotool, the clipboard read by another
# program, a screenshot at each step. Prints one line per check and "N passed, N failed" at the end.
#
#   drive_form1.sh --facts FORM1_FACTS --closer CLOSE_BY_FRAME --shots DIR [--wine CLIPBOARD_TOOL]
#                  [--manager CLIPBOARD_MANAGER --owner SELECTION_OWNER] [--ibus ENGINE]
#                  [--groups "GROUP..."] -- PROGRAM [ARG...]
#
# FORM1_FACTS prints the caption, the rectangles and the prompt's default answer (the design table
# is the only place they are written); CLOSE_BY_FRAME sends a window what its frame's close
# button sends. The checks come in groups (mouse, keyboard, pasted, manager by default; and
# input_method), each
# on a program started afresh. A wait that runs out ends its group, or its case in the table of
# pasted texts: the check says what it saw, a screenshot of the screen is kept, the program is
# ended, and the drive goes on with the next.
#
# --wine: PROGRAM runs under Wine (in the caller's WINEPREFIX), and the drive gives texts to it
# and reads them from it through the Windows clipboard inside Wine, by CLIPBOARD_TOOL (a Windows
# program, run there). Wine's bridge between the Windows and X11 clipboards loses a change now
# and then when an X11 program takes the clipboard just before a Windows program writes to it,
# which the drive would otherwise do at every step; it crosses that bridge only where a user
# would, to read the address from a Linux program.
#
# With --manager (the manager group), the address must outlive the program through that
# clipboard manager, and go with it when none runs; SELECTION_OWNER tells when the manager is up.
#
# With --ibus (the input_method group), text reaches the controls the way a Chinese input method
# commits it: through IBus, from ENGINE (ibus_engine.py), with the program using Qt's IBus plugin.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/display.sh"

facts="" closer="" shots="" manager="" owner="" wine_tool="" ibus_engine="" groups=(mouse keyboard pasted manager)
while [[ $# -gt 0 ]]; do
  case $1 in
    --facts) facts=$2; shift 2 ;;
    --closer) closer=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --wine) wine_tool=$2; shift 2 ;;
    --manager) manager=$2; shift 2 ;;
    --owner) owner=$2; shift 2 ;;
    --ibus) ibus_engine=$2; shift 2 ;;
    --groups) read -ra groups <<<"$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "drive_form1.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
program=("$@")
[[ -n $facts && -n $closer && -n $shots && ${#program[@]} -gt 0 ]] || { echo "drive_form1.sh: missing arguments" >&2; exit 2; }
[[ -z $manager || -n $owner ]] || { echo "drive_form1.sh: --manager needs --owner" >&2; exit 2; }
for tool in Xvfb xdotool xclip import convert xdpyinfo od; do
  command -v "$tool" >/dev/null || { echo "drive_form1.sh: $tool is not installed" >&2; exit 2; }
done
if [[ -n $ibus_engine ]]; then
  for tool in ibus-daemon ibus dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "drive_form1.sh: $tool is not installed" >&2; exit 2; }
  done
fi
[[ -z $wine_tool ]] || source "$here/../../scripts/lib/wine.sh"
rm -rf "$shots"
mkdir -p "$shots"
open_session
start_virtual_display || { echo "the virtual display did not start" >&2; exit 1; }

# The design, in pixels at 96 dpi.
declare -A rect
caption="" prefix=""
while read -r kind rest; do
  case $kind in
    caption) caption=$rest ;;
    prefix) prefix=$rest ;;
    client | control) read -r name x y w h <<<"$rest"; rect[$name]="$x $y $w $h" ;;
  esac
done < <("$facts")

# --- reporting --------------------------------------------------------------------------------

source "$here/report.sh"
# A screenshot of the whole screen and the titles of the windows on it.
keep_evidence() {
  import -silent -window root "$shots/failure-$1.png" 2>/dev/null && echo "    screenshot: $shots/failure-$1.png"
  echo "    windows: $(open_windows)"
}
open_windows() {
  local id list=""
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do list+="\"$(xdotool getwindowname "$id" 2>/dev/null)\" "; done
  echo "${list:-none}"
}

# Saves a screenshot of Form1 and whatever dialog stands in front of it.
shot() {
  local x y w h
  read -r x y w h <<<"${rect[Form1]}"
  capture $((x - 120)) $((y - 80)) $((w + 240)) $((h + 200)) "$shots/$1.png"
}

# --- the clipboard ----------------------------------------------------------------------------
# clip_get reads the clipboard into `clip` (not printed: command substitution would drop trailing
# line breaks); clip_set has another program put a text on it and returns once it is there. Both
# work on the program's own side: X11's for a Linux program, Windows' inside Wine for Tarnwick.exe.

x11_clip_get() {
  clip=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; printf .)
  clip=${clip%.}
}
x11_clip_is() { x11_clip_get; [[ $clip == "$1" ]]; }

to_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

tool_in="" tool_out=""
# Asks the Windows clipboard tool COMMAND; its one-line answer goes into `answer`.
ask_tool() {
  [[ -n $tool_in ]] && echo "$1" >&"$tool_in" && read -r -t "$TARNWICK_WAIT" -u "$tool_out" answer
}

clip_get() {
  if [[ -z $wine_tool ]]; then x11_clip_get; return; fi
  ask_tool get || return 1
  case $answer in
    -) clip="" ;;
    busy) return 1 ;;
    *) clip=$(printf '%b' "$(sed 's/../\\x&/g' <<<"$answer")"; printf .); clip=${clip%.} ;;
  esac
}
clip_is() { clip_get && [[ $clip == "$1" ]]; }
clip_is_not() { clip_get && [[ $clip != "$1" ]]; }

clip_set() {
  if [[ -z $wine_tool ]]; then
    printf '%s' "$1" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
  else
    ask_tool "set $(to_hex "$1")" || return 1
  fi
  wait_until clip_is "$1" || { fail "another program puts $(show "$1") on the clipboard" "the clipboard holds $(show "$clip")"; return 1; }
}

start_clipboard_tool() {
  rm -f "$work/tool.in" "$work/tool.out"
  mkfifo "$work/tool.in" "$work/tool.out"
  wine "$wine_tool" serve <"$work/tool.in" >"$work/tool.out" 2>>"$work/tool.log" &
  exec {tool_in}<>"$work/tool.in" {tool_out}<>"$work/tool.out"  # read-write: opening does not wait
  ask_tool get || { fail "the Windows clipboard tool answers" "$(tail -5 "$work/tool.log")"; return 1; }
}

stop_clipboard_tool() {
  [[ -n $tool_in ]] || return 0
  exec {tool_in}>&- {tool_out}<&-
  tool_in="" tool_out=""
}

# --- the program and its window ---------------------------------------------------------------

program_pid=""
start_program() {
  "${program[@]}" >"$work/program.log" 2>&1 &
  program_pid=$!
  if ! main=$(await_window "$caption"); then
    fail "the window titled $caption appears" "$(tail -5 "$work/program.log")"
    end_program
    return 1
  fi
  focus "$main"
  [[ -z $wine_tool ]] || start_clipboard_tool
}

# Ends the program, by force if it still runs.
end_program() {
  if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then
    if [[ -n $wine_tool ]]; then wineserver -k 2>/dev/null; else kill "$program_pid"; fi
    wait "$program_pid" 2>/dev/null
  fi
  program_pid=""
  stop_clipboard_tool
}

# Waits for the program to end by itself and checks how it ended.
expect_exit() {
  local deadline=$((SECONDS + TARNWICK_WAIT))
  while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "$1: the program ended" "it still runs"; return 1; fi
  wait "$program_pid"
  check "$1: the program ended normally" 0 "$?"
  program_pid=""
  stop_clipboard_tool
}

# Waits for a window titled TITLE; its id goes into `found`. Fails NAME when none appears.
expect_window() {  # TITLE NAME
  found=$(await_window "$1") || { fail "$2" "no window titled $1 appeared in ${TARNWICK_WAIT}s"; return 1; }
}
expect_gone() {  # TITLE NAME
  wait_until window_gone "$1" || { fail "$2" "the window titled $1 is still open"; return 1; }
}
# Waits until the clipboard holds TEXT; passes or fails NAME. DEADLINE (seconds) replaces the
# usual wait.
expect_clipboard() {  # NAME TEXT [DEADLINE]
  local TARNWICK_WAIT=${3:-$TARNWICK_WAIT}
  if wait_until clip_is "$2"; then pass "$1"; else fail "$1" "expected: $(show "$2")" "actual:   $(show "$clip")"; return 1; fi
}

# Clicks the middle of a control of Form1. (No --sync: it waits for a move that never comes when
# the pointer is already there; the server handles the move before the click all the same.)
click() {
  local x y w h
  read -r x y w h <<<"${rect[$1]}"
  xdotool mousemove --window "$main" $((x + w / 2)) $((y + h / 2)) click 1
}

focus() { xdotool windowfocus --sync "$1"; }
keys() { xdotool key --clearmodifiers "$@"; }

# Number of colours inside a control's rectangle on the screen: 1 means it shows nothing.
colours_in() {
  local fx fy fw fh x y w h
  read -r fx fy fw fh <<<"${rect[Form1]}"
  read -r x y w h <<<"${rect[$1]}"
  import -silent -window root -crop "${w}x${h}+$((fx + x))+$((fy + y))" +repage -format %k info:
}
shows_nothing() { (($(colours_in "$1") == 1)); }
shows_something() { (($(colours_in "$1") > 1)); }

# --- texts in and out of the controls ---------------------------------------------------------

# What the focused control holds, into `held`: select all and copy, over a fresh mark that no
# control holds. Fails NAME when nothing replaces the mark: the control is empty, or the keys went
# elsewhere.
marks=0
read_focused() {  # NAME
  local mark=$'\x01'"mark$((marks += 1))"
  clip_set "$mark" || return 1
  keys ctrl+a ctrl+c
  wait_until clip_is_not "$mark" || { fail "$1" "the focused control gave nothing to copy"; return 1; }
  held=$clip
}

# Replaces what the focused control holds with TEXT, then reads back what it holds into `held`.
# Latin text is typed; other text is pasted, since typing it would have xdotool remap keys on the
# fly, which a Wine program does not reliably follow (a Qt program does: there it is typed too,
# unless HOW is "paste"). Fails NAME when the text did not arrive.
enter_text() {  # NAME TEXT [HOW]
  keys ctrl+a BackSpace
  if [[ ${3:-} == paste || ( -n $wine_tool && $2 == *[^[:ascii:]]* ) ]]; then
    clip_set "$2" || return 1
    keys ctrl+v
  else
    xdotool type --delay 40 --clearmodifiers -- "$2"
  fi
  read_focused "$1"
}

# enter_text, and the text must arrive exactly as entered.
enter_exactly() {  # NAME TEXT
  enter_text "$1" "$2" || return 1
  [[ $held == "$2" ]] || { fail "$1" "entered: $(show "$2")" "held:    $(show "$held")"; return 1; }
}

# --- group: the mouse -------------------------------------------------------------------------

group_mouse() {
  start_program || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  check "the window's client area stands at its design place and size" "${rect[Form1]}" "$X $Y $WIDTH $HEIGHT"
  check "Label4 is empty at start" 1 "$(colours_in Label4)"
  shot start

  clip_set "held by another program" || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt" || return 1
  shot prompt
  focus "$found"
  keys Return
  expect_clipboard "the default answer gives the memory-card address on the clipboard" "${prefix}2121/sdcard1/" || return 1
  if [[ -n $wine_tool ]]; then
    wait_until x11_clip_is "${prefix}2121/sdcard1/"
    check "Linux programs can paste the address too" "${prefix}2121/sdcard1/" "$clip"
  fi
  shot address

  clip_set "kept through a refusal" || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt again" || return 1
  focus "$found"
  keys Escape
  expect_window 错误提示 "cancelling the prompt shows the error box" || return 1
  shot error
  focus "$found"
  keys Return
  expect_gone 错误提示 "Enter closes the error box" || return 1
  clip_get
  check "a refusal leaves the clipboard as it was" "kept through a refusal" "$clip"
  # What Text2 holds, seen through the window: type a mark at its end and copy all of it.
  click Text2
  keys ctrl+End
  xdotool type --clearmodifiers -- "|"
  read_focused "Text2's text after a refusal" || return 1
  check "a refusal leaves Text2 empty" "|" "$held"

  click Command4
  expect_window 关于 "关于 opens the About box" || return 1
  shot about
  check "the instructions show in Label4 while the About box is open" yes "$(shows_something Label4 && echo yes || echo no)"
  focus "$found"
  keys Escape
  expect_gone 关于 "Esc closes the About box" || return 1
  check "the instructions stay after the box closes" yes "$(shows_something Label4 && echo yes || echo no)"
  shot instructions

  clip_set "kept through Clear" || return 1
  click Command2
  wait_until shows_nothing Label4
  check "清除 empties Label4" 1 "$(colours_in Label4)"
  clip_get
  check "清除 leaves the clipboard alone" "kept through Clear" "$clip"
  click Text2
  keys ctrl+End
  xdotool type --clearmodifiers -- "|"
  read_focused "Text2's text after 清除" || return 1
  check "清除 empties Text2" "|" "$held"
  shot cleared

  click Command3
  expect_exit "退出"
}

# --- group: the keyboard ----------------------------------------------------------------------

# Closes the About box and gives the main window the keyboard again.
close_about() {
  expect_window 关于 "关于 opens the About box" || return 1
  focus "$found"
  keys Escape
  expect_gone 关于 "Esc closes the About box" || return 1
  focus "$main"
}

# Waits until a window with one of the TITLEs appears, and prints the first such title.
first_window_of() {
  local deadline=$((SECONDS + TARNWICK_WAIT)) title
  while ((SECONDS < deadline)); do
    for title in "$@"; do
      window_titled "$title" >/dev/null && { echo "$title"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

group_keyboard() {
  start_program || return 1
  # The focus starts in Text1; Tab then walks Text2, 计算, 清除, 退出, Combo1, 关于, and back.
  enter_exactly "8080 typed into Text1, where the focus starts, arrives" 8080 || return 1
  # Five Tabs on, Combo1 shows 内存卡, its list's current entry: one Down steps to the next.
  keys Tab Tab Tab Tab Tab Down
  read_focused "Combo1's text after Down" || return 1
  check "Down in Combo1 steps from 内存卡 to 手机内存" 手机内存 "$held" || return 1
  keys Tab Tab Tab Tab space
  expect_window 输入提示 "Space on 计算, four Tabs on, opens the prompt" || return 1
  focus "$found"
  enter_exactly "a prefix typed into the prompt arrives" "ftp://10.0.0.8:" || return 1
  keys Return
  expect_clipboard "typed port, picked storage and typed prefix compose the address" "ftp://10.0.0.8:8080/sdcard0/" || return 1

  # Enter presses the focused button, as Space does; Esc presses none. Clicking 关于 puts the
  # focus there, three Tabs from 计算.
  local key
  for key in Return KP_Enter Escape; do
    click Command4
    close_about || return 1
    keys Tab Tab Tab
    keys "$key"
    if [[ $key == Escape ]]; then
      # Whatever the key ran would show before the About box that this click opens.
      click Command4
      check "Esc on 计算 runs no command" 关于 "$(first_window_of 输入提示 错误提示 关于)" || return 1
      close_about || return 1
    else
      check "$key on 计算 presses it: the prompt opens" 输入提示 "$(first_window_of 输入提示 错误提示 关于)" || return 1
      focus "$(window_titled 输入提示)"
      keys Escape
      expect_window 错误提示 "cancelling the prompt shows the error box" || return 1
      focus "$found"
      keys Return
      expect_gone 错误提示 "Enter closes the error box" || return 1
      focus "$main"
    fi
  done

  # What is entered into Combo1 stays as entered: nothing completes "内" to an entry.
  click Combo1
  enter_exactly "内 entered into Combo1 arrives" 内 || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt" || return 1
  focus "$found"
  keys Return
  expect_clipboard "\"内\" entered into Combo1 is not completed" "${prefix}8080/" || return 1

  # A storage text that differs from an entry by a trailing space is "other".
  click Combo1
  enter_exactly "\"内存卡 \" entered into Combo1 arrives" "内存卡 " || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt" || return 1
  focus "$found"
  keys Return
  expect_clipboard "\"内存卡 \" with a trailing space gives the root path" "${prefix}8080/" || return 1
  shot typed

  "$closer" "$main"
  expect_exit "closing by the frame"
}

# --- group: whatever is pasted ----------------------------------------------------------------
# Each case pastes a port into Text1, a storage text into Combo1 and a prefix into the prompt.
# The clipboard must then hold, exactly, what the address rule composes from what the controls
# hold. Where a control changes what was pasted into it, that is noted, not failed; a case whose
# paste did not arrive fails, and the program starts afresh for the next case.

storage_path() {
  case $1 in
    "内存卡") printf '/sdcard1/' ;;
    "手机内存") printf '/sdcard0/' ;;
    *) printf '/' ;;
  esac
}

note_if_changed() {  # WHAT PASTED HELD
  [[ "$2" == "$3" ]] || echo "    note: $1 changed what was pasted: $(show "$2") became $(show "$3")"
}

run_case() {  # NAME PREFIX PORT CHOICE
  local name=$1 port_held choice_held prefix_held expected
  focus "$main"
  click Text1
  enter_text "$name: the port pasted into Text1 arrives" "$3" paste || return 1
  port_held=$held
  click Combo1
  enter_text "$name: the storage pasted into Combo1 arrives" "$4" paste || return 1
  choice_held=$held
  click Command1
  expect_window 输入提示 "$name: the prompt opens" || return 1
  focus "$found"
  enter_text "$name: the prefix pasted into the prompt arrives" "$2" paste || return 1
  prefix_held=$held
  keys Return
  expect_gone 输入提示 "$name: Enter closes the prompt" || return 1
  expected="$prefix_held$port_held$(storage_path "$choice_held")"
  # Wine's multi-line edit lays out a long unbroken line in time that grows with the square of
  # its length (a 10,000-digit line takes about 14 s here), so a long address is given longer.
  expect_clipboard "$name: the clipboard holds exactly the composed address" "$expected" \
    $((TARNWICK_WAIT + ${#expected} / 100)) || return 1
  note_if_changed "Text1" "$3" "$port_held"
  note_if_changed "Combo1" "$4" "$choice_held"
  note_if_changed "the prompt" "$2" "$prefix_held"
}

group_pasted() {
  local long_prefix long_port
  long_prefix="ftp://$(printf 'a%.0s' $(seq 20000)):"
  long_port=$(printf '9%.0s' $(seq 10000))
  local cases=(
    # name | prefix | port | storage
    "a 20,000-character prefix" "$long_prefix" "2121" "内存卡"
    "a 10,000-character port" "ftp://192.168.1.5:" "$long_port" "手机内存"
    "emoji, CJK Extension B and combining marks" $'ftp://\U0001F4F1\U00020000e\u0301:' $'2121\U00020001' $'内存卡\u0301'
    "right-to-left marks" $'ftp://\u200f192.168.1.5\u200e:' $'\u202e2121' $'\u200f手机内存'
    "control characters" $'ftp://a\x01b\x7f\tc:' $'21\x0721' $'其\x1b它'
    "a prefix of spaces only" "   " "2121" "内存卡"
    "several lines" $'ftp://10.0.0.1:\nsecond line' $'21\n21' $'内存卡\n'
    "no-break spaces and other line breaks" $'ftp://10.0.0.1\u00a0:\u2028' $'21\r\n21\r' $'\u00a0内存卡\u2029'
  )
  start_program || return 1
  local i
  for ((i = 0; i < ${#cases[@]}; i += 4)); do
    if ! run_case "${cases[@]:i:4}"; then
      end_program
      start_program || return 1
    fi
  done
  shot pasted
  check "the program is still there after every case" yes "$(kill -0 "$program_pid" 2>/dev/null && echo yes || echo no)"
  click Command3
  expect_exit "退出 after the pasted cases"
}

# --- group: the address outlives the program --------------------------------------------------
# On X11 the owner of the clipboard serves it, so when the program ends (for Tarnwick.exe, when
# Wine ends with it) the address stays only if a clipboard manager takes it over; Qt offers it to
# one when it exits normally, which both ways out of the program are. These checks read the X11
# clipboard, where the address is left.

# A clipboard manager with a session bus and folders of its own, in a process group of its own.
start_manager() {
  mkdir -p "$work/manager/config" "$work/manager/cache" "$work/manager/data"
  HOME=$work/manager XDG_CONFIG_HOME=$work/manager/config XDG_CACHE_HOME=$work/manager/cache \
    XDG_DATA_HOME=$work/manager/data setsid dbus-run-session -- $manager >"$work/manager.log" 2>&1 &
  manager_group=$!
  process_groups+=("$manager_group")
  wait_until eval '[[ "$("$owner" CLIPBOARD_MANAGER)" != 0x0 ]]' ||
    { fail "the clipboard manager ($manager) starts" "$(tail -5 "$work/manager.log")"; return 1; }
}
stop_manager() {
  kill -- "-$manager_group" 2>/dev/null
  wait_until eval '[[ "$("$owner" CLIPBOARD_MANAGER)" == 0x0 ]]'
}

# Computes the address for PREFIX (port and storage as they start), then ends the program by WAY.
# Before that, another program puts an older text on the clipboard: what a manager that missed
# the address would bring back.
compute_and_exit() {  # PREFIX WAY
  start_program || return 1
  clip_set "an older text, $2" || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt" || return 1
  focus "$found"
  # Typed and not read back, unlike elsewhere: reading it back copies it, just before the program
  # copies the address, and a manager that sees two copies follow each other that closely can keep
  # the first (seen under Wine, which hands each copy on to X11 as it happens). The address
  # checked next holds the prefix, so it checks the typing as well.
  keys ctrl+a BackSpace
  xdotool type --delay 40 --clearmodifiers -- "$1"
  keys Return
  wait_until x11_clip_is "${1}2121/sdcard1/"
  check "the address is on the clipboard before $2" "${1}2121/sdcard1/" "$clip"
  local started=$SECONDS
  if [[ $2 == 退出 ]]; then click Command3; else "$closer" "$main"; fi
  expect_exit "$2, with the address on the clipboard" || return 1
  echo "    note: the program took about $((SECONDS - started)) s to end"
}

group_manager() {
  [[ -n $manager ]] || { echo "(no clipboard manager given: the manager group is skipped)"; return 0; }
  start_manager || return 1
  local n=1 way
  for way in 退出 "closing by the frame"; do
    compute_and_exit "ftp://10.0.7.$n:" "$way" || return 1
    wait_until x11_clip_is "ftp://10.0.7.${n}:2121/sdcard1/"
    check "the address outlives the program ended by $way" "ftp://10.0.7.${n}:2121/sdcard1/" "$clip"
    n=$((n + 1))
  done
  # The other side of the same fact: with no manager, nobody is left to serve the address.
  stop_manager
  compute_and_exit "ftp://10.0.7.9:" 退出 || return 1
  wait_until x11_clip_is ""
  check "with no clipboard manager the address goes with the program" "" "$clip"
}

# --- group: an input method ------------------------------------------------------------------
# IBus on a session bus of its own, with a test engine as the input method: F8 commits the text
# in $work/ibus/text, as a Chinese input method commits the characters picked from its candidates.

start_ibus() {
  local bus
  mkdir -p "$work/ibus/home"
  bus=$(HOME=$work/ibus/home dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
  [[ -n $bus ]] || { fail "a session bus for IBus starts"; return 1; }
  read -r DBUS_SESSION_BUS_ADDRESS bus_pid <<<"$bus"
  pids+=("$bus_pid")
  export DBUS_SESSION_BUS_ADDRESS
  HOME=$work/ibus/home ibus-daemon --panel=disable --emoji-extension=disable >"$work/ibus/daemon.log" 2>&1 &
  pids+=($!)
  wait_until eval '[[ "$(HOME=$work/ibus/home ibus address 2>/dev/null)" == unix:* ]]' ||
    { fail "the IBus daemon starts" "$(tail -5 "$work/ibus/daemon.log")"; return 1; }
  export IBUS_ADDRESS=$(HOME=$work/ibus/home ibus address)
  : >"$work/ibus/text"
  /usr/bin/python3 "$ibus_engine" "$work/ibus/text" >"$work/ibus/engine.log" 2>&1 &
  pids+=($!)
  wait_until grep -qx ready "$work/ibus/engine.log" ||
    { fail "the test input method turns on" "$(tail -5 "$work/ibus/engine.log")"; return 1; }
}

# How many times the engine logged LINE.
engine_said() { grep -cx "$1" "$work/ibus/engine.log"; }

# Has the input method commit TEXT over whatever the focused control holds, then reads the control
# back. Passes NAME when it holds TEXT exactly.
commit_into() {  # NAME TEXT
  local commits
  commits=$(engine_said committed)
  printf '%s' "$2" >"$work/ibus/text"
  keys ctrl+a F8
  wait_until eval '(($(engine_said committed) > commits))' || { fail "$1" "the input method saw no F8" "$(tail -3 "$work/ibus/engine.log")"; return 1; }
  read_focused "$1" || return 1
  check "$1" "$2" "$held"
}

group_input_method() {
  [[ -n $ibus_engine ]] || { fail "the input_method group needs --ibus"; return 1; }
  start_ibus || return 1
  # Qt's IBus plugin finds the daemon through the address file that it keeps in the user's home,
  # so the program shares the daemon's home, as on a desktop where both run as the same user.
  local focused
  focused=$(engine_said focus-in)
  HOME=$work/ibus/home QT_IM_MODULE=ibus start_program || return 1
  # The program's input context reaches the engine when Text1, where the focus starts, takes it.
  wait_until eval '(($(engine_said focus-in) > focused))' || { fail "the program's input context reaches IBus"; return 1; }
  # Full-width digits, as a Chinese input method in its full-width mode commits them.
  commit_into "a port committed by the input method arrives in Text1" "２３４５" || return 1
  click Combo1
  commit_into "a storage committed by the input method arrives in Combo1's field" 手机内存 || return 1
  click Command1
  expect_window 输入提示 "计算 opens the prompt" || return 1
  focus "$found"
  commit_into "a prefix committed by the input method arrives in the prompt" "ftp://192.168.1.8:" || return 1
  keys Return
  expect_clipboard "the committed texts compose the address" "ftp://192.168.1.8:２３４５/sdcard0/" || return 1
  focus "$main"
  click Text2
  commit_into "a text committed by the input method arrives in Text2" "地址：ftp://192.168.1.8:２３４５/sdcard0/" || return 1
  shot input-method
  "$closer" "$main"
  expect_exit "closing by the frame"
}

# --- the run ----------------------------------------------------------------------------------

for group in "${groups[@]}"; do
  echo "--- $group"
  group_"$group" || echo "    (the $group group stopped at that failure)"
  end_program
done
report
