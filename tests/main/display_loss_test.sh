#!/usr/bin/env bash
# The display goes away under the real program: after each kind of window was opened and closed, and while one
# is open, the program ends within a few seconds with a status below 128 (never a signal) and without a
# sanitizer report, a keyboard transfer under way is finished first, and no profile file is touched. Each case
# runs on an Xvfb of its own (with a window manager), which the case kills.
# usage: display_loss_test.sh BIN_DIR CELL_POINT
set -u
bin=$1
cell_point=$2
type=21
work=$(mktemp -d)
export QT_QPA_PLATFORM=xcb HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0 passes=0 xvfb="" wm="" sim="" app="" main="" win="" after="" case_error=""

cleanup() {
  [[ -n $app ]] && kill -KILL "$app" 2>/dev/null
  [[ -n $sim ]] && kill -TERM "$sim" 2>/dev/null
  [[ -n $wm ]] && kill -TERM "$wm" 2>/dev/null
  [[ -n $xvfb ]] && kill -TERM "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {  # what went wrong; always false
  case_error="$case_error($1)"
  return 1
}

# Polls the command until it succeeds; false after the seconds given.
wait_for() {  # seconds, command...
  local tries=$(( $1 * 20 ))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

app_running() { [[ -n $app ]] && kill -0 "$app" 2>/dev/null; }

start_display() {
  local dpy=$work/display
  rm -f "$dpy"
  # -displayfd: the server picks a free display and writes its number once it takes connections.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dpy" >/dev/null 2>&1 &
  xvfb=$!
  wait_for 10 test -s "$dpy" || fail "Xvfb did not start" || return 1
  DISPLAY=:$(head -n 1 "$dpy")
  export DISPLAY
  wait_for 10 xprop -root -len 0 WM_NAME >/dev/null 2>&1 || fail "the display does not answer" || return 1
  # The window manager has taken the screen once it names itself on the root window. On a loaded machine it
  # was once seen failing to open a display that had just answered: start it again then.
  for _ in 1 2 3; do
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    # Until it names itself, or has ended (then start it again), 20 s at most.
    wait_for 20 wm_ready_or_gone
    wm_alive && { wm_ready && return 0; break; }
    wait "$wm" 2>/dev/null
    wm=""
  done
  fail "no window manager: $(head -c 300 "$work/wm.log")"
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
# Not ended: an ended child that was not waited for is still there for kill -0, as a zombie.
wm_alive() { local st; st=$(ps -o stat= -p "$wm" 2>/dev/null) && [[ $st != Z* ]]; }
wm_ready_or_gone() { ! wm_alive || wm_ready; }

start_sim() {  # [options]
  export WINPORT_HID_SIM_DIR=$work/sim
  rm -rf "$WINPORT_HID_SIM_DIR" "$work/keyboard.state"
  mkdir -p "$WINPORT_HID_SIM_DIR"
  "$bin/tarvik-kbsim" --type "$type" --state "$work/keyboard.state" "$@" >"$work/sim.out" 2>&1 &
  sim=$!
  # The device path, then the control socket: the keyboard is there.
  wait_for 10 bash -c "[[ \$(wc -l <'$work/sim.out') -ge 2 ]]" || fail "the simulated keyboard did not start"
}

# The program's visible windows; xdotool fails while there are none and when it cannot ask (asked again).
windows() { xdotool search --onlyvisible --class '^Tarvik$' 2>/dev/null; }

start_app() {
  local ready=$work/ready
  : >"$ready"
  # The program writes a byte here the first time it waits for input with its window drawn and shown.
  WINPORT_READY_FD=4 "$bin/Tarvik" >"$work/app.log" 2>&1 4>"$ready" &
  app=$!
  wait_for 30 test -s "$ready" || fail "the program never became ready" || return 1
  main=""
  wait_for 10 bash -c "[[ \$(xdotool search --onlyvisible --class '^Tarvik\$' 2>/dev/null | wc -l) == 1 ]]" &&
    main=$(windows)
  [[ -n $main ]] || fail "no main window id"
}

# Waits until a window of the program other than the known ones shows and has the focus; its id in $win.
wait_new_window() {  # what it is, known window ids...
  local what=$1 a
  shift
  win=""
  for _ in $(seq 400); do
    a=$(xdotool getactivewindow 2>/dev/null)
    if [[ -n $a ]] && ! printf '%s\n' "$@" | grep -qx "$a" && windows | grep -qx "$a"; then
      win=$a
      return 0
    fi
    app_running || break
    sleep 0.05
  done
  fail "no $what took the focus"
}

# Waits until the window is gone, and when a window beneath is named, until that one has the focus again.
wait_closed() {  # window id, what it is[, window beneath]
  wait_for 20 bash -c "! xdotool search --onlyvisible --class '^Tarvik\$' 2>/dev/null | grep -qx '$1'" ||
    fail "the $2 stayed" || return 1
  [[ -z ${3:-} ]] || wait_for 10 bash -c "[[ \$(xdotool getactivewindow 2>/dev/null) == '$3' ]]" ||
    fail "the focus did not come back after the $2"
}

click_main() {  # cell id of the main window
  local xy
  xy=$("$cell_point" "$type" 1080 "$1") || fail "no place for cell $1" || return 1
  xdotool mousemove --window "$main" ${xy} click 1
}

# A point of a dialog from its picture's coordinates, at the scale of a 1080-pixel screen (1.5).
click_in() {  # window id, x, y on the dialog's picture
  xdotool mousemove --window "$1" $(( $2 * 3 / 2 )) $(( $3 * 3 / 2 )) click 1
}

# A window opened by a click on the main window, closed with a key.
open_close() {  # cell, what it is, closing key
  click_main "$1" && wait_new_window "$2" "$main" && xdotool key "$3" && wait_closed "$win" "$2"
}

# A profile the user has: losing the display must leave it as it is and write no other.
profiles() { (cd "$HOME" && find . -name '*.pro' -exec stat -c '%n %s %Y' {} + | sort); }
place_profile() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tarvik/>\n' >"$HOME/Documents/mine.pro"
  touch -d '2020-01-01 00:00' "$HOME/Documents/mine.pro"
  profiles >"$work/profiles.before"
}

# Ends the display and checks how the program ended; `after` names a check to run once it has.
lose_display() {  # case name
  local status=none
  if [[ -n $app ]] && app_running; then
    kill -TERM "$xvfb"
    if wait_for 10 bash -c "! kill -0 $app 2>/dev/null"; then
      wait "$app"
      status=$?
    else
      kill -KILL "$app" 2>/dev/null
      wait "$app" 2>/dev/null
      fail "still running 10 s after the display went"
    fi
  elif [[ -n $app ]]; then
    fail "the program ended before the display went"
  fi
  app=""
  [[ -n $xvfb ]] && { kill -TERM "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=""; }
  [[ -n $wm ]] && { kill -TERM "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; wm=""; }
  [[ $status == none || $status -lt 128 ]] || fail "status $status"
  grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/app.log" 2>/dev/null && fail "sanitizer report"
  [[ $(profiles) == "$(cat "$work/profiles.before")" ]] || fail "a profile file changed"
  [[ -n $after ]] && { $after || fail "$after"; }
  after=""
  if [[ -z $case_error ]]; then
    echo "PASS $1 (status $status)"
    passes=$((passes + 1))
  else
    echo "FAIL $1: status $status $case_error"
    sed 's/^/    /' "$work/app.log" 2>/dev/null | head -n 40
    failures=$((failures + 1))
  fi
  case_error=""
  [[ -n $sim ]] && { kill -TERM "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; sim=""; }
}

setup() {  # [simulator options]
  rm -f "$work/app.log"
  place_profile && start_display && start_sim "$@" && start_app
}

case_nothing_opened() {
  setup
  lose_display "nothing opened"
}

case_key_panel_closed() {
  setup && open_close 104 "key assignment panel" Escape
  lose_display "key assignment panel opened and closed"
}

# Its button (108) on page 1 of the key assignment panel.
case_virtual_keyboard_closed() {
  local panel
  setup && click_main 104 && wait_new_window "key assignment panel" "$main" && panel=$win &&
    click_in "$panel" 104 260 && wait_new_window "on-screen keyboard" "$main" "$panel" &&
    xdotool key Escape && wait_closed "$win" "on-screen keyboard" "$panel" &&
    xdotool key Escape && wait_closed "$panel" "key assignment panel"
  lose_display "on-screen keyboard opened and closed"
}

case_backlight_closed() {
  setup && open_close 94 "backlight panel" Escape
  lose_display "backlight panel opened and closed"
}

# From the backlight panel of the 87-key family: Multi Key (cell 97) and Set All (95) at their centres.
case_multi_key_and_colour_closed() {
  local panel
  setup && click_main 94 && wait_new_window "backlight panel" "$main" && panel=$win &&
    click_in "$panel" 461 437 && wait_new_window "multi-key dialog" "$main" "$panel" &&
    xdotool key Escape && wait_closed "$win" "multi-key dialog" "$panel" &&
    click_in "$panel" 363 437 && wait_new_window "colour dialog" "$main" "$panel" &&
    xdotool key Escape && wait_closed "$win" "colour dialog" "$panel" &&
    xdotool key Escape && wait_closed "$panel" "backlight panel"
  lose_display "multi-key and colour dialogs opened and closed"
}

case_firmware_closed() {
  setup && open_close 96 "firmware dialog" Escape
  lose_display "firmware dialog opened and closed"
}

# No help file beside the program: a box says so.
case_message_box_closed() {
  setup && open_close 87 "message box" Escape
  lose_display "message box opened and closed"
}

case_file_dialog_closed() {
  setup && open_close 91 "file dialog" Escape
  lose_display "file dialog opened and closed"
}

keys_written() { [[ -s $work/keyboard.state ]]; }

# Writing the keys ends with a box; Enter closes it.
case_transfer_done() {
  after=keys_written
  setup && open_close 93 '"OK!!" box' Return
  lose_display "keys written, box closed"
}

# Minimised (no notification area on this display: the window is iconified, not lost).
iconic() { xprop -id "$main" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
case_minimised() {
  setup && click_main 88 && { wait_for 10 iconic || fail "the window was not minimised"; }
  lose_display "main window minimised"
}

case_key_panel_open() {
  setup && click_main 104 && wait_new_window "key assignment panel" "$main"
  lose_display "key assignment panel open"
}

case_message_box_open() {
  setup && click_main 87 && wait_new_window "message box" "$main"
  lose_display "message box open"
}

case_file_dialog_open() {
  setup && click_main 91 && wait_new_window "file dialog" "$main"
  lose_display "file dialog open"
}

# The display goes while the keys are being written (10 ms a report): the program ends once the write has.
sim_received() {
  "$bin/tarvik-kbsim" --control "$(sed -n 2p "$work/sim.out")" status 2>/dev/null |
    sed -n 's/.*received=\([0-9]*\).*/\1/p'
}
write_under_way() {  # reports received before the click
  local n
  n=$(sim_received)
  [[ -n $n ]] && (( n >= $1 + 20 ))
}
case_transfer_under_way() {
  local before
  after=keys_written
  setup --delay-us 10000 && before=$(sim_received) && [[ -n $before ]] && click_main 93 &&
    { wait_for 20 write_under_way "$before" || fail "the write did not start"; } &&
    { ! keys_written || fail "the write ended before the display went"; }
  lose_display "keys being written"
}

command -v openbox >/dev/null || { echo "openbox is needed (focus for the keys the cases press)"; exit 1; }

cases=(nothing_opened key_panel_closed virtual_keyboard_closed backlight_closed multi_key_and_colour_closed
       firmware_closed message_box_closed file_dialog_closed transfer_done minimised key_panel_open
       message_box_open file_dialog_open transfer_under_way)
# Names after the first two arguments run those cases alone.
(( $# > 2 )) && cases=("${@:3}")
for c in "${cases[@]}"; do "case_$c"; done

echo "$passes passed, $failures failed"
(( failures == 0 ))
