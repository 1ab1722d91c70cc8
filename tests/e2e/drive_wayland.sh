#!/usr/bin/env bash
# The Qt program on Wayland, natively: under a headless Wayland compositor (sway, with no
# Xwayland), driven by keyboard from outside (a virtual keyboard of the compositor's),
# the address read from the Wayland clipboard (wl-paste), the windows read from the compositor
# (swaymsg) and photographed (grim). Prints one line per check and "N passed, N failed".
#   drive_wayland.sh SHOTS-DIR WAYLAND_KEYS PROGRAM
# WAYLAND_KEYS is the drive's virtual keyboard (helpers/wayland_keys.c). sway refuses to run as
# root: as root, the compositor and the program run as an unprivileged user made for the tests
# (tarnwick-test), who must be able to read PROGRAM. Exits 77 (skipped) when sway, wl-clipboard
# or grim is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/display.sh"
shots=$1 keyboard=$2 program=$3
for tool in sway swaymsg wl-paste grim python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -x $keyboard ]] || { echo "SKIP: the virtual keyboard was not built (it needs Wayland's and xkbcommon's headers)"; exit 77; }
rm -rf "$shots"
mkdir -p "$shots"
open_session

# Who runs the compositor and the program.
as_user=()
if ((EUID == 0)); then
  id tarnwick-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin tarnwick-test
  as_user=(runuser -u tarnwick-test --)
  chmod 755 "$work"
fi
runtime=$work/runtime-wayland
mkdir -p -m 700 "$runtime" "$work/home"
((EUID != 0)) || chown tarnwick-test "$runtime" "$work/home" "$shots"

cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland disable
default_border normal
for_window [app_id="org.tarnwick.Tarnwick"] floating enable
EOF
chmod 644 "$work/sway.conf"
session=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
         ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS}
         ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS})
"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
socket() { compgen -G "$runtime/sway-ipc.*.sock"; }
wait_until socket >/dev/null && wait_until test -S "$runtime/wayland-1" ||
  { echo "FAIL: sway did not start"; tail -5 "$work/sway.log"; exit 1; }
wayland=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$(socket)")

source "$here/report.sh"
keep_evidence() { "${wayland[@]}" grim "$shots/failure-$1.png" && echo "    screenshot: $shots/failure-$1.png"; }

# The compositor's windows, one a line: "title<TAB>app id<TAB>x y width height<TAB>focused".
windows() {
  "${wayland[@]}" swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("name") is not None and not node.get("nodes"):
        r = node["window_rect"]
        print("%s\t%s\t%d %d %d %d\t%s" % (node["name"], node.get("app_id"), r["x"], r["y"], r["width"], r["height"],
                                           node.get("focused")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
window_line() { windows | awk -F'\t' -v title="$1" '$1 == title' | head -1; }
has_window() { [[ -n "$(window_line "$1")" ]]; }
no_window() { [[ -z "$(window_line "$1")" ]]; }
focused_is() { [[ "$(window_line "$1" | cut -f4)" == True ]]; }
expect_window() {  # TITLE NAME
  if wait_until focused_is "$1"; then pass "$2"; else fail "$2" "windows: $(windows | cut -f1,4 | tr '\t\n' ': ')"; return 1; fi
}

# Keys through one virtual keyboard, kept for the whole drive (a keyboard made afresh for every
# few keys, as wtype makes one, loses keys while the program takes each new key map).
coproc KEYBOARD { "${wayland[@]}" "$keyboard"; }
on_exit+=("exec ${KEYBOARD[1]}>&-")  # the keyboard ends at the end of its input
press() {  # COMMAND: "key NAME", "ctrl NAME" or "text TEXT"; returns once the compositor has the keys
  local answer
  echo "$1" >&"${KEYBOARD[1]}" && read -r -t "$TARNWICK_WAIT" answer <&"${KEYBOARD[0]}" && [[ $answer == ok ]] ||
    { echo "    the virtual keyboard: ${answer:-no answer} to $1"; return 1; }
}
keys() {  # KEY... (a keysym's name, or ctrl+NAME)
  local key
  for key in "$@"; do
    if [[ $key == ctrl+* ]]; then press "ctrl ${key#ctrl+}"; else press "key $key"; fi || return 1
  done
}
type_text() { press "text $1"; }
press "key Shift_L" || { echo "FAIL: the virtual keyboard"; exit 1; }  # makes it the seat's keyboard
clipboard() { "${wayland[@]}" timeout 5 wl-paste --no-newline 2>/dev/null; }
clipboard_is() { [[ "$(clipboard; printf .)" == "$1." ]]; }
# What the focused control holds: select all, copy, read the clipboard.
held_is() { keys ctrl+a ctrl+c; wait_until clipboard_is "$1"; }
shot() { "${wayland[@]}" grim "$shots/$1.png"; }

start_program() {
  "${wayland[@]}" QT_QPA_PLATFORM=wayland "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  expect_window Tarnwick "$1"
}
expect_exit() {
  local deadline=$((SECONDS + TARNWICK_WAIT))
  while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "$1" "the program still runs"; kill "$program_pid"; return 1; fi
  wait "$program_pid"
  check "$1" 0 "$?"
}

# --- a run by keyboard ------------------------------------------------------------------------

run_by_keyboard() {
  start_program "the window opens natively on Wayland, with its application id, and has the keyboard" || return 1
  local line
  line=$(window_line Tarnwick)
  check "its application id is org.tarnwick.Tarnwick" org.tarnwick.Tarnwick "$(cut -f2 <<<"$line")"
  read -r _ _ width height <<<"$(cut -f3 <<<"$line")"
  check "the compositor placed it; its client area has the design's size, 343 × 246" "343 246" "$width $height"
  grep -qi xcb "$work/program.log" && fail "no X11 in the program's messages" "$(grep -i xcb "$work/program.log" | head -2)"
  shot start

  # The focus starts in Text1; Tab walks Text2, 计算, 清除, 退出, Combo1, 关于.
  keys ctrl+a
  type_text 8080
  held_is 8080 && pass "8080 typed into Text1, where the focus starts, arrives" ||
    { fail "8080 typed into Text1 arrives" "the clipboard holds $(clipboard)"; return 1; }
  keys Tab Tab Tab Tab Tab Down
  held_is 手机内存 && pass "five Tabs reach Combo1, and Down steps from 内存卡 to 手机内存" ||
    { fail "Down in Combo1 reaches 手机内存" "the clipboard holds $(clipboard)"; return 1; }
  keys Tab Tab Tab Tab space
  expect_window 输入提示 "Space on 计算, four Tabs on, opens the prompt and gives it the keyboard" || return 1
  shot prompt
  keys ctrl+a
  type_text "ftp://10.0.0.9:"
  keys Return
  wait_until no_window 输入提示
  if wait_until clipboard_is "ftp://10.0.0.9:8080/sdcard0/"; then
    pass "Enter answers the prompt: the address is on the Wayland clipboard"
  else
    fail "the address is on the Wayland clipboard" "the clipboard holds $(clipboard)"
    return 1
  fi
  shot address

  # Back in the window, the focus is on 计算 again: Tab, Enter on 清除; three Tabs more, Enter on 关于.
  wait_until focused_is Tarnwick
  keys Tab Return Tab Tab Tab Return
  expect_window 关于 "Enter on 关于, after 清除, opens the About box" || return 1
  shot about
  keys Return
  wait_until focused_is Tarnwick
  shot instructions
  check "清除 and 关于 leave the clipboard alone" "ftp://10.0.0.9:8080/sdcard0/" "$(clipboard)"

  # From 关于, five Tabs reach 退出.
  keys Tab Tab Tab Tab Tab space
  expect_exit "Space on 退出 ends the program normally"
}

# --- runs closed by the compositor ------------------------------------------------------------
# As a window's close button would: the program ends, every time (Qt's Wayland plugin could once
# hang as the program ended, after the window had gone).

run_closed_by_compositor() {
  local round ended=0
  for round in 1 2 3 4 5 6 7 8 9 10; do
    "${wayland[@]}" QT_QPA_PLATFORM=wayland "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_until has_window Tarnwick || { fail "the window opens, time $round"; return 1; }
    "${wayland[@]}" swaymsg '[app_id="org.tarnwick.Tarnwick"] kill' >/dev/null
    local deadline=$((SECONDS + TARNWICK_WAIT))
    while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
    if kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid"; wait "$program_pid"; continue; fi
    wait "$program_pid" && ended=$((ended + 1))
  done
  check "closing the window from the compositor ends the program normally, every time of 10" 10 "$ended"
}

run_by_keyboard || kill "$program_pid" 2>/dev/null
run_closed_by_compositor || kill "$program_pid" 2>/dev/null
echo "(screenshots in $shots)"
report
