# A virtual X display and the windows on it, for scripts that show or drive Tarnwick without a
# desktop. Sourced.
#
#   open_session            a scratch folder in $work, and a trap that, when the script ends, runs
#                           each command in $on_exit, ends the processes in $pids and the process
#                           groups in $process_groups, and removes the folder
#   start_virtual_display   Xvfb at 96 dpi on a free display; DISPLAY names it once it answers

: "${TARNWICK_WAIT:=20}"  # seconds to wait for any one effect

work="" pids=() process_groups=() on_exit=()

open_session() {
  work=$(mktemp -d)
  trap close_session EXIT
}

close_session() {
  local command group
  for command in "${on_exit[@]}"; do eval "$command"; done
  for group in "${process_groups[@]}"; do kill -- "-$group" 2>/dev/null; done
  ((${#pids[@]} == 0)) || kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# Polls COMMAND until it succeeds or TARNWICK_WAIT seconds pass.
wait_until() {
  local deadline=$((SECONDS + TARNWICK_WAIT))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Starts Xvfb at 96 dpi on a free display (TARNWICK_SCREEN sets its size, 1280x1024x24 by default)
# and exports DISPLAY once it answers. -noreset: a server that resets when its last client leaves
# refuses connections for a moment. Programs on it get a runtime folder of their own, and Qt
# programs the X11 platform whatever the caller's environment asks for (a user's or a CI's
# QT_QPA_PLATFORM=offscreen, a Wayland session): what runs here must be a real X window.
start_virtual_display() {
  export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  Xvfb -displayfd 3 -screen 0 "${TARNWICK_SCREEN:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_until test -s "$work/display" || { cat "$work/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(cat "$work/display")"
  wait_until xdpyinfo >/dev/null 2>&1
}

# The id of a visible window whose title is exactly TITLE (compared here: xdotool's own name
# search does not match Chinese titles reliably).
window_titled() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]]; then echo "$id"; return 0; fi
  done
  return 1
}

window_gone() { ! window_titled "$1" >/dev/null; }

# Waits for a window titled TITLE and prints its id.
await_window() {
  local deadline=$((SECONDS + TARNWICK_WAIT))
  until window_titled "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Saves the screen's rectangle X Y W H as a PNG. ImageMagick reads each window's own contents:
# xwd's read of the root window shows Qt's dialogs black on Xvfb.
capture() {
  import -silent -window root -crop "$3x$4+$1+$2" +repage "$5"
}
