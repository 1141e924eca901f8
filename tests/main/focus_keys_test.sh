#!/usr/bin/env bash
# The key state follows the keyboard across focus changes, on a desktop (Xvfb with openbox) with another program
# (xev) beside the real one: a modifier released while the other program has the focus is up for the program
# once it has the focus again, so a plain F4 stays a plain key and the program keeps running; the lock toggles
# are the keyboard's. The program runs with key_spy, which logs each key message it takes and the key state it
# reads then. Each case ends with Esc on the main window and checks the program's status.
# Run it on an X server without auto-repeat (Xvfb -r): a key held while the test waits must not repeat.
# usage: focus_keys_test.sh BIN_DIR CELL_POINT KEY_SPY [CASE...]
set -u
bin=$1
cell_point=$2
spy=$3
type=21
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"
[[ -n $wm ]] || { echo "openbox is needed: the focus changes are the window manager's" >&2; exit 1; }

spy_log=$work/keys.log
other="" other_pid=""
# A sanitizer build needs its runtime first among the loaded libraries.
asan=$(ldd "$bin/Tarvik" | awk '/libasan/ { print $3 }')

stop_other() {
  [[ -n $other_pid ]] && kill -TERM "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  other="" other_pid=""
}
trap 'stop_other; cleanup' EXIT

# The other program, up before the program so that the program's main window opens above it with the focus.
start_other() {
  local list
  xev -geometry 300x200+1500+50 >/dev/null 2>&1 &
  other_pid=$!
  find_other() {
    list=$(xdotool search --name '^Event Tester$' 2>/dev/null) && other=$(head -n 1 <<<"$list") && [[ -n $other ]]
  }
  x_wait 20 find_other || { fail "the other program did not open"; return 1; }
  x_wait 20 focused "$other" || fail "the other program never got the focus"
}

app_env=(LD_PRELOAD="${asan:+$asan }$spy" KEY_SPY_LOG="$spy_log")
start_spied_app() {
  : >"$spy_log"
  start_app
}

# The spy's lines after line $mark that match the pattern.
logged() {  # pattern
  tail -n "+$(( mark + 1 ))" "$spy_log" | grep -E "$1"
}
mark_log() { mark=$(wc -l <"$spy_log"); }

# Waits until the spy logged a line matching the pattern since the mark; the first in line.
wait_logged() {  # pattern what
  first_logged() { line=$(logged "$1" | head -n 1); [[ -n $line ]]; }
  x_wait 20 first_logged "$1" || fail "never logged: $2"
}

# A key held down on the program's window that has the focus, once the program has taken it.
hold_key() {  # key vk
  mark_log
  xdotool keydown "$1" && wait_logged "^WM_(SYS)?KEYDOWN vk=$2 " "$1 held down"
}

# The premise of a case: the program never saw the key held come up since then.
unseen_up() {  # vk key
  [[ -z $(logged "^WM_(SYS)?KEYUP vk=$1 ") ]] || fail "the program saw $2 come up: the case proves nothing"
}

# The line logged last read the key state given (name=value ...).
logged_state() {  # what state...
  local s
  for s in "${@:2}"; do [[ " $line " == *" $s "* ]] || fail "$1 came without $s: $line"; done
  [[ -z $case_error ]]
}

# A key pressed on the main window reaches it as a plain key, with the key state the program reads then.
plain_key_in_main() {  # key vk state...
  mark_log
  key_in "$main" "$1" && wait_logged "^WM_(SYS)?KEYDOWN vk=$2 " "$1 on the main window" || return 1
  [[ $line == "WM_KEYDOWN vk=$2 alt=0 window=main "* ]] || { fail "$1 came as: $line"; return 1; }
  logged_state "$1" "${@:3}"
}

# The window manager gives the other program the focus (the main window covers most of the screen, the other
# program's window too once it is below).
focus_other() {
  xdotool windowactivate "$other" 2>/dev/null
  x_wait 20 focused "$other" || fail "the other program did not get the focus"
}

back_to_main() { x_wait 20 focused "$main" || fail "the focus did not come back to the main window"; }

# A click back on the main window, on a label (where a drag would move the window); the program reads the key
# state at the press.
click_back() {  # state...
  mark_log
  click_cell 55 && { x_wait 20 focused "$main" || fail "the click did not give the main window the focus"; } &&
    wait_logged "^WM_(NC)?LBUTTONDOWN .*window=main " "the click on the main window" &&
    logged_state "the click" "$@"
}

# Alt+Tab as a hand does it: Alt held until the window manager shows its window switcher (it has taken the
# keyboard then), and let go there.
alt_tab() {
  switcher_shown() {
    local list
    list=$(x_windows '^OPENBOX_FOCUS_CYCLE_POPUP$') || return 2
    [[ -n $list ]]
  }
  hold_key alt 12 && xdotool key Tab || return 1
  x_wait 20 switcher_shown || fail "no window switcher"
  xdotool keyup alt
  [[ -z $case_error ]]
}

# Alt+Tab from the main window to the other program: Alt comes up while the window manager holds the keyboard,
# then the other program has the focus. A click brings the main window back, and a plain F4 stays a plain key.
case_alt_tab_away() {
  start_other && start_sim && start_spied_app && wait_main &&
    alt_tab && { x_wait 20 focused "$other" || fail "Alt+Tab did not reach the other program"; } &&
    unseen_up 12 Alt && click_back && plain_key_in_main F4 73 && escape_main
  finish "Alt+Tab away and a click back, then F4"
  stop_other
}

# The key assignment panel opened from the main window, with the focus, once the window manager has taken its
# keys on it (Alt+F4); its id in keys.
open_key_panel() {
  click_cell 104 && panel_opened "key assignment panel" && keys=$panel &&
    { x_wait 20 focused "$keys" || fail "the panel never got the focus"; } && wm_handled
}

# The key assignment panel closed by the window manager's Alt+F4, Alt let go before F4 (a roll-off), and again
# by the chord at machine speed (Alt, F4, F4 up, Alt up with no pause): then a plain F4 on the main window.
case_key_panel_alt_f4() {
  local keys
  start_sim && start_spied_app && wait_main && open_key_panel &&
    hold_key alt 12 && xdotool keydown F4 && { x_wait 20 gone "$keys" || fail "Alt+F4 left the panel open"; } &&
    xdotool keyup alt keyup F4 && unseen_up 12 Alt && back_to_main && plain_key_in_main F4 73 && open_key_panel &&
    xdotool key alt+F4 && { x_wait 20 gone "$keys" || fail "the Alt+F4 chord left the panel open"; } &&
    back_to_main && plain_key_in_main F4 73 && escape_main
  finish "key panel closed by Alt+F4, Alt up first and at machine speed, then F4"
}

# Shift held on the main window while the other program takes the focus, and let go there: back on the
# program, GetKeyState and GetAsyncKeyState read Shift up at the click and at the next key.
case_shift_released_elsewhere() {
  start_other && start_sim && start_spied_app && wait_main && hold_key shift 10 &&
    { [[ $line == *" shift=1 "* ]] || fail "Shift held reads up: $line"; } &&
    focus_other && xdotool keyup shift && unseen_up 10 Shift &&
    click_back shift=0 async_shift=0 && plain_key_in_main F4 73 shift=0 async_shift=0 && escape_main
  finish "Shift released in another program"
  stop_other
}

# Caps Lock pressed in the other program turns the program's Caps Lock toggle on, and pressed there again off.
case_caps_lock_elsewhere() {
  start_other && start_sim && start_spied_app && wait_main && plain_key_in_main F4 73 caps=0 &&
    focus_other && xdotool key Caps_Lock && click_back && plain_key_in_main F4 73 caps=1 &&
    focus_other && xdotool key Caps_Lock && click_back && plain_key_in_main F4 73 caps=0 && escape_main
  finish "Caps Lock toggled in another program"
  stop_other
}

cases=(alt_tab_away key_panel_alt_f4 shift_released_elsewhere caps_lock_elsewhere)
# Names after the first three arguments run those cases alone.
(( $# > 3 )) && cases=("${@:4}")
for c in "${cases[@]}"; do "case_$c"; done

echo "$passes passed, $failures failed"
(( failures == 0 ))
