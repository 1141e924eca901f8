#!/usr/bin/env bash
# The real program ends with status 0 and no sanitizer report on every way out, message boxes and file
# dialogs shown on the way included. Run by ctest under xvfb-run -a: each case drives the program as a user
# would (xdotool, clicks on the cells the layout tables place), with a window manager when one is installed.
# usage: exit_status_test.sh BIN_DIR CELL_POINT
set -u
bin=$1
cell_point=$2
type=21
work=$(mktemp -d)
# The real display even when the suite runs offscreen.
export QT_QPA_PLATFORM=xcb WINPORT_HID_SIM_DIR=$work/sim HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$WINPORT_HID_SIM_DIR" "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0 passes=0 sim="" app="" wm="" case_error=""

cleanup() {
  [[ -n $app ]] && kill -KILL "$app" 2>/dev/null
  [[ -n $sim ]] && kill -TERM "$sim" 2>/dev/null
  [[ -n $wm ]] && kill -TERM "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
fi

start_sim() {
  "$bin/tarvik-kbsim" --type "$type" >"$work/sim.out" 2>&1 &
  sim=$!
  for _ in $(seq 50); do [[ -s $work/sim.out ]] && return 0; sleep 0.1; done
  echo "the simulated keyboard did not start" >&2
  return 1
}

stop_sim() {
  [[ -n $sim ]] || return 0
  kill -TERM "$sim" 2>/dev/null
  wait "$sim" 2>/dev/null
  sim=""
}

start_app() {  # [program]
  "${1:-$bin/Tarvik}" >"$work/app.log" 2>&1 &
  app=$!
}

# The program's visible windows (Qt names their class after the program).
windows() { xdotool search --onlyvisible --class '^Tarvik$' 2>/dev/null; }

# Waits for the main window (a normal window) and prints its id.
wait_main() {
  for _ in $(seq 200); do
    [[ -n $(main_window) ]] && { sleep 0.5; return 0; }
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits for a system dialog (message box, file dialog: window type DIALOG) to be shown and focused.
wait_dialog() {  # [seconds]
  local w
  for _ in $(seq $(( ${1:-20} * 10 ))); do
    for w in $(windows); do
      if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
        sleep 0.5
        return 0
      fi
    done
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The first normal window: the main window (skinned dialogs above it come later).
main_window() {
  local w
  for w in $(windows); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || { echo "$w"; return; }
  done
}

click_cell() {  # cell id
  local w xy
  w=$(main_window)
  xy=$("$cell_point" "$type" 1080 "$1") || return 1
  xdotool mousemove --window "$w" ${xy} click 1
}

key_to_main() {  # key
  local w
  w=$(main_window)
  xdotool windowactivate --sync "$w" 2>/dev/null
  xdotool key "$1"
}

# Waits for the program's end and checks its status and what it printed.
finish() {  # case name
  local status=timeout
  for _ in $(seq 200); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  else
    wait "$app"
    status=$?
  fi
  app=""
  if [[ $status == 0 && -z $case_error ]] && ! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error|Segmentation' "$work/app.log"; then
    echo "PASS $1"
    passes=$((passes + 1))
  else
    echo "FAIL $1: status $status $case_error"
    sed 's/^/    /' "$work/app.log" | head -n 40
    failures=$((failures + 1))
  fi
  case_error=""
  stop_sim
}

# Esc on the main window: no question, no box.
case_escape() {
  start_sim && start_app && wait_main && key_to_main Escape
  finish "Esc on the main window"
}

# The exit button asks whether to save the profile; No ends the program.
case_exit_no() {
  start_sim && start_app && wait_main && click_cell 89 && wait_dialog && xdotool key Escape
  finish "exit button, No to saving"
}

# Yes opens the save dialog; cancelling it saves nothing and the program ends.
case_exit_yes_cancel() {
  start_sim && start_app && wait_main && click_cell 89 && wait_dialog &&
    xdotool key Return && sleep 1 && wait_dialog && xdotool key Escape
  finish "exit button, Yes to saving, save dialog cancelled"
}

# Writing the keys ends with "OK!!"; Esc closes it, then Esc closes the main window.
case_done_then_escape() {
  start_sim && start_app && wait_main && click_cell 93 && wait_dialog && xdotool key Escape && sleep 0.5 &&
    key_to_main Escape
  finish '"OK!!" then Esc'
}

# The profile open dialog, cancelled with Esc, then Esc on the main window.
case_open_then_escape() {
  start_sim && start_app && wait_main && click_cell 91 && wait_dialog &&
    xdotool key Escape && sleep 1 && key_to_main Escape
  finish "open dialog then Esc"
}

# The keyboard goes away: the box says so, Enter, and the program ends.
case_device_removal() {
  start_sim && start_app && wait_main && stop_sim && wait_dialog && xdotool key Return
  finish "keyboard removed"
}

# No keyboard at start: after the detection retries the box says so.
case_no_keyboard() {
  start_app && wait_dialog 30 && xdotool key Return
  finish "start without a keyboard"
}

# The picture library is missing: the box asks to reinstall.
case_no_pictures() {
  local dir=$work/bare
  mkdir -p "$dir"
  cp "$bin/Tarvik" "$bin"/lib*.so "$dir/"
  start_sim && start_app "$dir/Tarvik" && wait_dialog && xdotool key Return
  finish "start without TarvikRES.dll"
}

position() { xdotool getwindowgeometry "$(main_window)" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }

# Quick press and release pairs on the picture's drag area (no delay between them, as a tap gives) move
# nothing, and the pointer moving after them leaves the window where it was; a held drag does move it.
case_quick_clicks_move_nothing() {
  local w before after dragged xy
  # A legend label: labels are never clicked, so the picture drags the window there.
  xy=$("$cell_point" "$type" 1080 55)
  start_sim && start_app && wait_main && {
    w=$(main_window)
    before=$(position)
    for _ in 1 2 3; do xdotool mousemove --window "$w" ${xy} mousedown 1 mouseup 1; done
    xdotool mousemove_relative --sync 150 120
    sleep 0.5
    after=$(position)
    xdotool mousemove --window "$w" ${xy} mousedown 1 && sleep 0.3 &&
      xdotool mousemove_relative --sync 40 30 && sleep 0.3 && xdotool mousemove_relative --sync 20 10 && sleep 0.3 &&
      xdotool mouseup 1 && sleep 0.5
    dragged=$(position)
    xdotool mousemove_relative --sync 100 100
    sleep 0.5
    [[ $before == "$after" && $dragged != "$before" && $(position) == "$dragged" ]] ||
      case_error="(window at $before, after the quick clicks $after, after a drag $dragged, then $(position))"
    key_to_main Escape
  }
  finish "quick clicks move nothing, a drag ends on release"
}

# Help without a help file beside the program: the user is told, and the program goes on.
case_help_missing() {
  start_sim && start_app && wait_main && click_cell 87 && wait_dialog &&
    { xprop -id "$(xdotool getactivewindow)" WM_NAME | grep -q Tarvik || case_error="(no message about the help file)"; } &&
    xdotool key Escape && sleep 0.5 && key_to_main Escape
  finish "help file missing"
}

# The topmost of the program's windows other than the main window.
top_dialog() {
  local main w last=""
  main=$(main_window)
  for w in $(windows); do [[ $w != "$main" ]] && last=$w; done
  echo "$last"
}

# Waits until a dialog is above the main window (prints it), or until none is; false after 10 s.
wait_top() {
  local d
  for _ in $(seq 100); do d=$(top_dialog); [[ -n $d ]] && { sleep 0.3; echo "$d"; return 0; }; sleep 0.1; done
  return 1
}
wait_no_top() {
  for _ in $(seq 100); do [[ -z $(top_dialog) ]] && return 0; sleep 0.1; done
  return 1
}

# The key assignment panel opened from a key, every tab clicked, then closed by Cancel, its close cell and Esc;
# the backlight panel opened and closed with Esc; then Esc on the main window. Panel cells at scale 1.5 from
# the panel's table: tab k centred at x (56.5 + 78k), y 65; Cancel at (503, 336); close at (556, 22).
case_panels_every_way_out() {
  local key d way k
  key=$("$cell_point" "$type" 1080 104)
  start_sim && start_app && wait_main && {
    for way in cancel close escape; do
      xdotool mousemove --window "$(main_window)" ${key} click 1
      d=$(wait_top) || { case_error="(no key panel for $way)"; break; }
      for k in 0 1 2 3 4 5 6; do xdotool mousemove --window "$d" $(( (113 + 156 * k) * 3 / 4 )) 97 click 1; sleep 0.3; done
      case $way in
        cancel) xdotool mousemove --window "$d" 754 504 click 1 ;;
        close) xdotool mousemove --window "$d" 834 33 click 1 ;;
        escape) xdotool key Escape ;;
      esac
      wait_no_top || { case_error="(the key panel stayed after $way)"; break; }
    done
    click_cell 94
    wait_top >/dev/null || case_error="$case_error(no backlight panel)"
    xdotool key Escape
    wait_no_top || case_error="$case_error(the backlight panel stayed)"
    key_to_main Escape
  }
  finish "key and backlight panels, every way out"
}

case_escape
case_panels_every_way_out
case_help_missing
case_quick_clicks_move_nothing
case_exit_no
case_exit_yes_cancel
case_done_then_escape
case_open_then_escape
case_device_removal
case_no_pictures
case_no_keyboard

echo "$passes passed, $failures failed"
(( failures == 0 ))
