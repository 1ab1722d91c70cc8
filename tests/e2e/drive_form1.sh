#!/usr/bin/env bash
# Uses Form1 from outside, as a person would: the built program in a real window on a virtual X
# display (Xvfb at 96 dpi), mouse and keyboard from xdotool, the clipboard read by xclip, a
# screenshot at each step. Prints one line per check and "N passed, N failed" at the end.
#
#   drive_form1.sh --facts FORM1_FACTS --closer CLOSE_BY_FRAME --shots DIR
#                  [--manager CLIPBOARD_MANAGER --owner SELECTION_OWNER] -- PROGRAM [ARG...]
#
# FORM1_FACTS prints the caption, the rectangles and the prompt's default answer (the design table
# is the only place they are written); CLOSE_BY_FRAME sends a window what its frame's close
# button sends. With --manager, the address must outlive the program through that clipboard
# manager, and go with it when none runs; SELECTION_OWNER tells when the manager is up.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/display.sh"

facts="" closer="" shots="" manager="" owner=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --manager) manager=$2; shift 2 ;;
    --owner) owner=$2; shift 2 ;;
    --facts) facts=$2; shift 2 ;;
    --closer) closer=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "drive_form1.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
program=("$@")
[[ -n $facts && -n $closer && -n $shots && ${#program[@]} -gt 0 ]] || { echo "drive_form1.sh: missing arguments" >&2; exit 2; }
[[ -z $manager || -n $owner ]] || { echo "drive_form1.sh: --manager needs --owner" >&2; exit 2; }
for tool in Xvfb xdotool xclip import convert xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "drive_form1.sh: $tool is not installed" >&2; exit 2; }
done
mkdir -p "$shots"
work=$(mktemp -d)

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok: $1 (${SECONDS}s)"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1 (${SECONDS}s)"; }
check() {  # NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then pass "$1"; else
    fail "$1"
    printf '    expected: %q\n    actual:   %q\n' "$2" "$3"
  fi
}

pids=() process_groups=()
cleanup() {
  for group in "${process_groups[@]}"; do kill -- "-$group" 2>/dev/null; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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

# --- helpers over the display -----------------------------------------------------------------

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

clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
clipboard_is() { [[ "$(clipboard; printf .)" == "$1." ]]; }
# Another program takes the clipboard and keeps serving TEXT until someone else takes it.
clipboard_hold() { printf '%s' "$1" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 & pids+=($!); wait_until clipboard_is "$1"; }

# Clicks the middle of a control of Form1. (No --sync: it waits for a move that never comes when
# the pointer is already there; the server handles the move before the click all the same.)
click() {
  local x y w h
  read -r x y w h <<<"${rect[$1]}"
  xdotool mousemove --window "$main" $((x + w / 2)) $((y + h / 2)) click 1
}

focus() { xdotool windowfocus --sync "$1"; }
keys() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 40 --clearmodifiers -- "$1"; }

# Saves a screenshot of Form1 and whatever dialog stands in front of it.
shot() {
  local x y w h
  read -r x y w h <<<"${rect[Form1]}"
  capture $((x - 120)) $((y - 80)) $((w + 240)) $((h + 200)) "$shots/$1.png"
}

# Number of colours inside a control's rectangle on the screen: 1 means it shows nothing.
colours_in() {
  local fx fy fw fh x y w h
  read -r fx fy fw fh <<<"${rect[Form1]}"
  read -r x y w h <<<"${rect[$1]}"
  import -silent -window root -crop "${w}x${h}+$((fx + x))+$((fy + y))" +repage -format %k info:
}

start_program() {
  "${program[@]}" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  main=$(await_window "$caption") || { fail "the window titled $caption appears"; cat "$work/program.log"; exit 1; }
  focus "$main"
}

# Waits for the program to end and checks how it ended.
expect_exit() {
  local deadline=$((SECONDS + TARNWICK_WAIT))
  while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "$1: the program ended"; return; fi
  wait "$program_pid"
  check "$1: the program ended normally" 0 "$?"
}

# --- a first run: the mouse ---------------------------------------------------------------------

start_program
eval "$(xdotool getwindowgeometry --shell "$main")"
check "the window's client area stands at its design place and size" "${rect[Form1]}" "$X $Y $WIDTH $HEIGHT"
check "Label4 is empty at start" 1 "$(colours_in Label4)"
shot start

clipboard_hold "held by another program"
click Command1
prompt=$(await_window "输入提示") || fail "计算 opens the prompt"
shot prompt
focus "$prompt"
keys Return
wait_until clipboard_is "${prefix}2121/sdcard1/"
check "the default answer gives the memory-card address on the clipboard" "${prefix}2121/sdcard1/" "$(clipboard)"
shot address

clipboard_hold "kept through a refusal"
click Command1
prompt=$(await_window "输入提示") && focus "$prompt" && keys Escape
error=$(await_window "错误提示") || fail "cancelling the prompt shows the error box"
shot error
focus "$error"
keys Return
wait_until window_gone "错误提示"
check "a refusal leaves the clipboard as it was" "kept through a refusal" "$(clipboard)"
# What Text2 holds, seen through the window: type a mark at its end and copy all of it.
click Text2
keys ctrl+End
type_text "|"
keys ctrl+a ctrl+c
wait_until clipboard_is "|"
check "a refusal leaves Text2 empty" "|" "$(clipboard)"

click Command4
about=$(await_window "关于") || fail "关于 opens the About box"
shot about
check "the instructions show in Label4 while the About box is open" yes "$( (($(colours_in Label4) > 1)) && echo yes || echo no)"
focus "$about"
keys Escape
wait_until window_gone "关于"
check "the instructions stay after the box closes" yes "$( (($(colours_in Label4) > 1)) && echo yes || echo no)"
shot instructions

clipboard_hold "kept through Clear"
click Command2
wait_until eval '(( $(colours_in Label4) == 1 ))'
check "清除 empties Label4" 1 "$(colours_in Label4)"
check "清除 leaves the clipboard alone" "kept through Clear" "$(clipboard)"
shot cleared

click Command3
expect_exit "退出"

# --- a second run: the keyboard -----------------------------------------------------------------

start_program
# The focus starts in Text1; Tab then walks Text2, 计算, 清除, 退出, Combo1, 关于, and back.
keys ctrl+a
type_text "8080"
keys Tab Tab Tab Tab Tab
keys ctrl+a
type_text "手机内存"
keys Tab Tab Tab Tab space
prompt=$(await_window "输入提示") || fail "Space on 计算, reached by Tab, opens the prompt"
focus "$prompt"
keys ctrl+a
type_text "ftp://10.0.0.8:"
keys Return
wait_until clipboard_is "ftp://10.0.0.8:8080/sdcard0/"
check "typed port, typed storage and typed prefix compose the address" "ftp://10.0.0.8:8080/sdcard0/" "$(clipboard)"

# Enter and Esc on a focused button run nothing: after each, the next window to appear is the
# About box that a click on 关于 opens. Clicking 关于 also puts the focus there, three Tabs from 计算.
close_about() {
  local about
  about=$(await_window "关于") && focus "$about" && keys Escape
  wait_until window_gone "关于"
  focus "$main"
}
for key in Return KP_Enter Escape; do
  click Command4
  close_about
  keys Tab Tab Tab
  keys "$key"
  click Command4
  check "$key on 计算 runs no command" "关于" "$(first_window_of "输入提示" "错误提示" "关于")"
  close_about
done

# What is typed into Combo1 stays as typed: nothing completes "内" to an entry.
click Combo1
keys ctrl+a
type_text "内"
click Command1
prompt=$(await_window "输入提示") && focus "$prompt" && keys Return
wait_until clipboard_is "${prefix}8080/"
check "\"内\" typed into Combo1 is not completed" "${prefix}8080/" "$(clipboard)"

# A storage text that differs from an entry by a trailing space is "other".
click Combo1
keys ctrl+a
type_text "内存卡 "
click Command1
prompt=$(await_window "输入提示") && focus "$prompt" && keys Return
wait_until clipboard_is "${prefix}8080/"
check "\"内存卡 \" with a trailing space gives the root path" "${prefix}8080/" "$(clipboard)"
shot typed

"$closer" "$main"
expect_exit "closing by the frame"

# --- a third run: whatever is pasted ----------------------------------------------------------
# Each case pastes a prefix into the prompt, a port into Text1 and a storage text into Combo1.
# The clipboard must then hold, exactly, what the address rule composes from what the controls
# hold. Where a control changes what was pasted into it, that is noted, not failed.

# What the focused control holds, into `held`: select all and copy, over a fresh mark that no
# control holds. (Not printed: command substitution would drop trailing line breaks.)
mark_prefix=$'\x01mark'
copy_focused() {
  local mark="$mark_prefix$RANDOM"
  clipboard_hold "$mark"
  keys ctrl+a ctrl+c
  wait_until eval '! clipboard_is "$mark"'
  held=$(clipboard; printf .)
  held=${held%.}
}

# Pastes TEXT into the focused control and reads back, into `held`, what the control made of it.
# A program may still see an earlier clipboard for a moment (Wine takes it over from X11 in the
# background); a paste of an old mark is tried again.
paste_focused() {
  local attempt
  for attempt in 1 2 3 4 5; do
    clipboard_hold "$1"
    keys ctrl+a ctrl+v
    copy_focused
    [[ $held == "$mark_prefix"* ]] || return 0
    sleep 0.2
  done
}

storage_path() {
  case $1 in
    "内存卡") printf '/sdcard1/' ;;
    "手机内存") printf '/sdcard0/' ;;
    *) printf '/' ;;
  esac
}

note_if_changed() {  # WHAT PASTED HELD
  [[ "$2" == "$3" ]] || printf '    note: %s changed what was pasted: %q became %q\n' "$1" "$2" "$3"
}

long_prefix="ftp://$(printf 'a%.0s' $(seq 20000)):"
long_port=$(printf '9%.0s' $(seq 10000))
cases=(
  # name | prefix | port | storage
  "a 20,000-character prefix" "$long_prefix" "2121" "内存卡"
  "a 10,000-character port" "ftp://192.168.1.5:" "$long_port" "手机内存"
  "emoji, CJK Extension B and combining marks" $'ftp://\U0001F4F1\U00020000e\u0301:' $'2121\U00020001' $'内存卡\u0301'
  "right-to-left marks" $'ftp://\u200f192.168.1.5\u200e:' $'\u202e2121' $'\u200f手机内存'
  "control characters" $'ftp://a\x01b\x7f\tc:' $'21\x0721' $'其\x1b它'
  "a prefix of spaces only" "   " "2121" "内存卡"
  "several lines" $'ftp://10.0.0.1:\nsecond line' $'21\n21' $'内存卡\n'
)

start_program
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]} prefix_in=${cases[i + 1]} port_in=${cases[i + 2]} choice_in=${cases[i + 3]}
  focus "$main"
  click Text1
  paste_focused "$port_in"
  port_held=$held
  click Combo1
  paste_focused "$choice_in"
  choice_held=$held
  click Command1
  prompt=$(await_window "输入提示") || { fail "$name: the prompt opens"; continue; }
  focus "$prompt"
  paste_focused "$prefix_in"
  prefix_held=$held
  keys Return
  wait_until window_gone "输入提示"
  expected="$prefix_held$port_held$(storage_path "$choice_held")"
  wait_until clipboard_is "$expected"
  got=$(clipboard; printf .)
  if [[ "${got%.}" == "$expected" ]]; then pass "$name: the clipboard holds exactly the composed address"; else
    fail "$name: the clipboard holds exactly the composed address"
    printf '    expected %q\n    got      %q\n' "$expected" "${got%.}"
  fi
  note_if_changed "Text1" "$port_in" "$port_held"
  note_if_changed "Combo1" "$choice_in" "$choice_held"
  note_if_changed "the prompt" "$prefix_in" "$prefix_held"
done
shot pasted
check "the program is still there after every case" yes "$(kill -0 "$program_pid" 2>/dev/null && echo yes || echo no)"
click Command3
expect_exit "退出 after the pasted cases"

# --- the address outlives the program ---------------------------------------------------------
# On X11 the owner of the clipboard serves it, so when the program ends (for Tarnwick.exe, when
# Wine ends with it) the address stays only if a clipboard manager takes it over; Qt offers it to
# one when it exits normally, which both ways out of the program are.

# A clipboard manager with a session bus and folders of its own, in a process group of its own.
start_manager() {
  mkdir -p "$work/manager/config" "$work/manager/cache" "$work/manager/data"
  HOME=$work/manager XDG_CONFIG_HOME=$work/manager/config XDG_CACHE_HOME=$work/manager/cache \
    XDG_DATA_HOME=$work/manager/data setsid dbus-run-session -- $manager >"$work/manager.log" 2>&1 &
  manager_group=$!
  process_groups+=("$manager_group")
  wait_until eval '[[ "$("$owner" CLIPBOARD_MANAGER)" != 0x0 ]]' ||
    { fail "the clipboard manager ($manager) starts"; cat "$work/manager.log"; return 1; }
}
stop_manager() {
  kill -- "-$manager_group" 2>/dev/null
  wait_until eval '[[ "$("$owner" CLIPBOARD_MANAGER)" == 0x0 ]]'
}

# Computes the address for PREFIX (port and storage as they start), then ends the program by WAY.
compute_and_exit() {  # PREFIX WAY
  start_program
  click Command1
  prompt=$(await_window "输入提示") && focus "$prompt" && keys ctrl+a && type_text "$1" && keys Return
  wait_until clipboard_is "${1}2121/sdcard1/"
  check "the address is on the clipboard before $2" "${1}2121/sdcard1/" "$(clipboard)"
  local started=$SECONDS
  if [[ $2 == 退出 ]]; then click Command3; else "$closer" "$main"; fi
  expect_exit "$2, with the address on the clipboard"
  echo "    note: the program took about $((SECONDS - started)) s to end"
}

if [[ -n $manager ]] && start_manager; then
  n=1
  for way in 退出 "closing by the frame"; do
    clipboard_hold "an older text, $way"  # what the manager would bring back had it missed the address
    compute_and_exit "ftp://10.0.7.$n:" "$way"
    wait_until clipboard_is "ftp://10.0.7.${n}:2121/sdcard1/"
    check "the address outlives the program ended by $way" "ftp://10.0.7.${n}:2121/sdcard1/" "$(clipboard)"
    n=$((n + 1))
  done
  # The other side of the same fact: with no manager, nobody is left to serve the address.
  stop_manager
  compute_and_exit "ftp://10.0.7.9:" 退出
  wait_until clipboard_is ""
  check "with no clipboard manager the address goes with the program" "" "$(clipboard)"
fi

echo "$passed passed, $failed failed"
((failed == 0))
