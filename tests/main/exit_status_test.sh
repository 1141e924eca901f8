#!/usr/bin/env bash
# The real program ends with status 0 and no sanitizer report on every way out, message boxes and file
# dialogs shown on the way included. Run by ctest under xvfb-run -a: each case drives the program as a user
# would (xdotool, clicks on the cells the layout tables place), with a window manager when one is installed.
# Every step waits for what the program shows (a window, the focus, a page), never for a time.
# usage: exit_status_test.sh BIN_DIR CELL_POINT SCREEN_GRAB
set -u
bin=$1
cell_point=$2
screen_grab=$3
type=21
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"

# Esc on the main window: no question, no box.
case_escape() {
  start_sim && start_app && wait_main && key_to_main Escape
  finish "Esc on the main window"
}

# The exit button asks whether to save the profile; No ends the program.
case_exit_no() {
  start_sim && start_app && wait_main && click_cell 89 && wait_dialog "$main" && key_in "$dialog" Escape
  finish "exit button, No to saving"
}

# Yes opens the save dialog; cancelling it saves nothing and the program ends.
case_exit_yes_cancel() {
  local question
  start_sim && start_app && wait_main && click_cell 89 && wait_dialog "$main" && question=$dialog &&
    key_in "$question" Return && wait_dialog "$main" 20 "$question" && key_in "$dialog" Escape
  finish "exit button, Yes to saving, save dialog cancelled"
}

# Writing the keys ends with "OK!!"; Esc closes it, then Esc closes the main window.
case_done_then_escape() {
  start_sim && start_app && wait_main && click_cell 93 && wait_dialog "$main" && key_in "$dialog" Escape &&
    { x_wait 20 gone "$dialog" || fail "the box stayed"; } && key_to_main Escape
  finish '"OK!!" then Esc'
}

# The profile open dialog, cancelled with Esc, then Esc on the main window.
case_open_then_escape() {
  start_sim && start_app && wait_main && click_cell 91 && wait_dialog "$main" && key_in "$dialog" Escape &&
    { x_wait 20 gone "$dialog" || fail "the open dialog stayed"; } && key_to_main Escape
  finish "open dialog then Esc"
}

# The keyboard goes away: the box says so, Enter, and the program ends.
case_device_removal() {
  start_sim && start_app && wait_main && stop_sim && wait_dialog "$main" && key_in "$dialog" Return
  finish "keyboard removed"
}

# No keyboard at start: after the detection retries the box says so.
case_no_keyboard() {
  start_app && wait_dialog - 30 && key_in "$dialog" Return
  finish "start without a keyboard"
}

# The picture library is missing: the box asks to reinstall.
case_no_pictures() {
  local dir=$work/bare
  mkdir -p "$dir"
  cp "$bin/Tarvik" "$bin"/lib*.so "$dir/"
  start_sim && start_app "$dir/Tarvik" && wait_dialog - && key_in "$dialog" Return
  finish "start without TarvikRES.dll"
}

position() {
  local p
  p=$(xdotool getwindowgeometry "$main" 2>/dev/null | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
  [[ -n $p ]] || { fail "no position of the main window"; return 1; }
  echo "$p"
}

# Everything sent to the program before has been handled once a key cell's panel has opened (input is
# handled in order) and closed again. Each call takes another key, so that two are never a double-click.
handled_keys=104
input_handled() {
  local xy
  xy=$("$cell_point" "$type" 1080 "$handled_keys") || { fail "no cell $handled_keys"; return 1; }
  handled_keys=$((handled_keys + 1))
  click_in "$main" $xy || return 1
  wait_panel || { fail "no key panel after the input"; return 1; }
  key_in "$panel" Escape && { x_wait 20 gone "$panel" || fail "the key panel stayed"; }
}

moved_from() { [[ $(position) != "$1" ]]; }

# Quick press and release pairs on the picture's drag area (no delay between them, as a tap gives) move
# nothing, and the pointer moving after them leaves the window where it was; a held drag does move it,
# and the pointer moving after the release leaves it where the drag ended.
case_quick_clicks_move_nothing() {
  local before after dragged last xy
  # A legend label: labels are never clicked, so the picture drags the window there.
  xy=$("$cell_point" "$type" 1080 55)
  start_sim && start_app && wait_main && before=$(position) && {
    for _ in 1 2 3; do xdotool mousemove --window "$main" ${xy} mousedown 1 mouseup 1; done
    xdotool mousemove_relative --sync 150 120
    input_handled && after=$(position) &&
      { [[ $after == "$before" ]] || fail "quick clicks moved the window from $before to $after"; } &&
      xdotool mousemove --window "$main" ${xy} mousedown 1 &&
      # The pointer moves on until the window follows it: the press may still be on its way.
      { x_wait 20 eval 'xdotool mousemove_relative --sync 4 3 && moved_from "$before"' || fail "a drag moved nothing"; }
    xdotool mouseup 1
    [[ -z $case_error ]] && input_handled && dragged=$(position) && xdotool mousemove_relative --sync 100 100 &&
      input_handled && last=$(position) &&
      { [[ $last == "$dragged" ]] || fail "the window followed the pointer after the drag: $dragged, then $last"; }
    key_to_main Escape
  }
  finish "quick clicks move nothing, a drag ends on release"
}

# Help without a help file beside the program: the user is told in a box, and the program goes on. The box is
# titled Tarvik as the main window is: it is told from it as a dialog of the main window that holds the focus.
case_help_missing() {
  start_sim && start_app && wait_main && click_cell 87 && wait_dialog "$main" &&
    { x_prop "$dialog" WM_NAME | grep -qx 'WM_NAME(STRING) = "Tarvik"' || fail "no message about the help file"; } &&
    key_in "$dialog" Escape && { x_wait 20 gone "$dialog" || fail "the box stayed"; } && key_to_main Escape
  finish "help file missing"
}

# The key panel's page, below the tabs (window pixels at scale 1.5): a checksum of what it shows.
page_sum() { "$screen_grab" --sums "$1" 27 135 817 330 2>/dev/null; }
shows() { [[ $(page_sum "$1") == "$2" ]]; }
# Once the page differs from the one it was and holds still (two looks alike), its checksum in page.
new_page() {  # panel, checksum before
  local a b
  a=$(page_sum "$1") && [[ $a != "$2" ]] && b=$(page_sum "$1") && [[ $a == "$b" ]] && page=$a
}

# The key assignment panel opened from a key, every tab clicked, then closed by Cancel, its close cell and Esc;
# the backlight panel opened and closed with Esc; then Esc on the main window. Panel cells at scale 1.5 from
# the panel's table: tab k centred at x (56.5 + 78k), y 65; Cancel at (503, 336); close at (556, 22).
# Each tab shows its own page: seen to change the first time, and the same page again every time after.
case_panels_every_way_out() {
  local key way k page pages=()
  key=$("$cell_point" "$type" 1080 104)
  start_sim && start_app && wait_main && {
    for way in cancel close escape; do
      click_in "$main" ${key} || break
      wait_panel || { fail "no key panel for $way"; break; }
      page=$(page_sum "$panel") || { fail "the key panel cannot be read"; break; }
      for k in 1 2 3 4 5 6 0; do
        click_in "$panel" $(( (113 + 156 * k) * 3 / 4 )) 97 || break 2
        if [[ -z ${pages[k]:-} ]]; then
          x_wait 20 new_page "$panel" "$page" || { fail "tab $k changed nothing ($way)"; break 2; }
          pages[k]=$page
        else
          x_wait 20 shows "$panel" "${pages[k]}" || { fail "tab $k showed another page ($way)"; break 2; }
          page=${pages[k]}
        fi
      done
      case $way in
        cancel) click_in "$panel" 754 504 ;;
        close) click_in "$panel" 834 33 ;;
        escape) key_in "$panel" Escape ;;
      esac
      x_wait 20 gone "$panel" || { fail "the key panel stayed after $way"; break; }
    done
    [[ -z $case_error ]] && click_cell 94 && { wait_panel || fail "no backlight panel"; } && key_in "$panel" Escape &&
      { x_wait 20 gone "$panel" || fail "the backlight panel stayed"; }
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
