# The real program on a desktop, for the scripts that drive it under Xvfb (xvfb-run -a): a window manager when
# one is installed, the simulated keyboard, the program, and the steps a user takes (clicks on the cells the
# layout tables place, keys once a window has the focus); each step waits for what the program shows. Sourced
# after setting bin (the program's folder), cell_point and type (the simulated device type). A case is a chain
# of steps ended by finish, which checks the program's status.
work=$(mktemp -d)
# The real display even when the suite runs offscreen.
export QT_QPA_PLATFORM=xcb WINPORT_HID_SIM_DIR=$work/sim HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$WINPORT_HID_SIM_DIR" "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
x_err=$work/x.err
failures=0 passes=0 sim="" app="" wm="" case_error="" case_start=0
main="" dialog="" panel="" app_env=()

cleanup() {
  [[ -n $app ]] && kill -KILL "$app" 2>/dev/null
  [[ -n $sim ]] && kill -TERM "$sim" 2>/dev/null
  [[ -n $wm ]] && kill -TERM "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Adds a reason to the case's failure; false, so that a chain of steps stops there.
fail() {
  case_error="$case_error($*)"
  return 1
}

if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Up once it has announced itself on the root window.
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  x_wait 20 wm_up || { echo "openbox did not start" >&2; exit 1; }
fi

desktops() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | grep -o '[0-9]*$'; }

# Waits until the window manager has handled everything sent to it before: it handles its events in order,
# so once it has taken a new number of desktops, asked for now, it has handled what came before.
wm_handled() {
  local n
  n=$(desktops) && [[ -n $n ]] || { fail "no number of desktops"; return 1; }
  (( n > 1 )) && n=$(( n - 1 )) || n=$(( n + 1 ))
  xdotool set_num_desktops "$n" && x_wait 20 eval '[[ $(desktops) == "$n" ]]' ||
    fail "the window manager did not take $n desktops"
}

start_sim() {
  "$bin/tarvik-kbsim" --type "$type" >"$work/sim.out" 2>&1 &
  sim=$!
  x_wait 5 test -s "$work/sim.out" || fail "the simulated keyboard did not start"
}

stop_sim() {
  [[ -n $sim ]] || return 0
  kill -TERM "$sim" 2>/dev/null
  wait "$sim" 2>/dev/null
  sim=""
}

# app_env: environment the program starts with (NAME=value ...).
start_app() {  # [program]
  main="" dialog="" panel=""
  : >"$work/ready"
  # The program writes a byte here the first time it waits for input with its windows drawn and shown.
  env "${app_env[@]}" WINPORT_READY_FD=4 "${1:-$bin/Tarvik}" >"$work/app.log" 2>&1 4>"$work/ready" &
  app=$!
}

# The program's visible windows, bottom first (an empty list is an answer).
windows() { x_windows '^Tarvik$'; }

focused() { [[ $(x_focus) == "$1" ]]; }

# Whether the window is among the program's windows no more: a search that ran did not list it.
gone() {
  local list
  list=$(windows) || return 2
  ! grep -qx "$1" <<<"$list"
}

# The first window of the program's for which the test holds; its id in found.
find_window() {  # test command (given the window last)...
  local list w
  found=""
  list=$(windows) || return 2
  for w in $list; do
    "$@" "$w" && { found=$w; return 0; }
  done
  return 1
}
is_main() { x_window_is "$1" NORMAL ""; }
# Whether the window asks the window manager for a frame (a title bar): Qt's own dialogs do; the skinned ones ask
# for no decorations in their Motif hints (flags, functions, decorations, ...).
framed() {
  local hints
  hints=$(x_prop "$1" _MOTIF_WM_HINTS) || return 1
  ! grep -q '= [^,]*, [^,]*, 0x0,' <<<"$hints"
}
is_dialog() { x_window_is "$3" DIALOG "$1" && framed "$3" && [[ " $2 " != *" $3 "* ]]; }  # owner, windows passed over
is_panel() { x_window_is "$2" DIALOG "$1" && ! framed "$2"; }  # owner

# Waits for the main window (a normal window, nobody's transient), keeps its id in main, and waits until the
# program has settled and the window has the keyboard focus: from then on it takes input. Settled: the program
# has waited for input once with its window shown, and the window manager has handled what it asked before,
# such as the activation of its window (which may come after the window manager has focused the window itself).
wait_main() {
  x_wait 20 find_window is_main || { fail "no main window"; return 1; }
  main=$found
  x_wait 30 test -s "$work/ready" || { fail "the program never waited for input"; return 1; }
  [[ -z $wm ]] || wm_handled || return 1
  x_wait 20 focused "$main" || fail "the main window never got the focus"
}

# Waits for a system dialog (message box, file dialog) transient for the owner ("-": any), other than the
# windows passed over, until it has the keyboard focus; keeps its id in dialog.
wait_dialog() {  # owner [seconds] [windows passed over]
  x_wait "${2:-20}" find_window is_dialog "$1" "${3:-}" || { fail "no dialog"; return 1; }
  dialog=$found
  x_wait 20 focused "$dialog" || fail "the dialog never got the focus"
}

# Waits for a skinned dialog above the owner (a frameless dialog transient for it; the main window when none is
# given); its id in panel.
wait_panel() {  # [owner]
  x_wait 20 find_window is_panel "${1:-$main}" || return 1
  panel=$found
}

# A key pressed in the window, once it has the keyboard focus.
key_in() {  # window key
  x_wait 20 focused "$1" || { fail "no focus in $1 for $2"; return 1; }
  xdotool key "$2" || fail "xdotool key $2 failed"
}

key_to_main() {  # key
  xdotool windowactivate "$main" 2>/dev/null
  key_in "$main" "$1"
}

# Esc on the main window, not activated first: it ends the program only when the program gave the main window
# the focus back itself.
escape_main() {
  key_in "$main" Escape &&
    { x_wait 30 eval '! kill -0 "$app" 2>/dev/null' || fail "Esc did not reach the main window"; }
}

# Waits for a skinned dialog opened over the owner (the main window when none is given); its id in panel.
panel_opened() {  # what [owner]
  wait_panel "${2:-}" || fail "no $1"
}

# A click at a point of the window (window coordinates).
click_in() {  # window x y
  [[ -n $1 ]] || { fail "no window to click in"; return 1; }
  xdotool mousemove --window "$1" "$2" "$3" click 1 2>"$x_err" && [[ ! -s $x_err ]] ||
    fail "click in $1 failed: $(head -n 1 "$x_err")"
}

click_cell() {  # cell id
  local xy
  xy=$("$cell_point" "$type" 1080 "$1") || { fail "no cell $1"; return 1; }
  click_in "$main" $xy
}

# Waits for the program's end and checks its status and what it printed.
finish() {  # case name
  local status=timeout
  x_wait 30 eval '! kill -0 "$app" 2>/dev/null'
  if kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
  else
    wait "$app"
    status=$?
  fi
  app=""
  if [[ $status == 0 && -z $case_error ]] && ! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error|Segmentation' "$work/app.log"; then
    echo "PASS $1 ($((SECONDS - case_start)) s)"
    passes=$((passes + 1))
  else
    echo "FAIL $1 ($((SECONDS - case_start)) s): status $status $case_error"
    sed 's/^/    /' "$work/app.log" | head -n 40
    failures=$((failures + 1))
  fi
  case_error=""
  case_start=$SECONDS
  stop_sim
}
