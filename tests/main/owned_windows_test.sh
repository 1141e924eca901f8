#!/usr/bin/env bash
# Owned windows on a desktop (Xvfb with openbox), as Windows keeps them: each window the program opens with an
# owner is a dialog transient for its owner's X window, stays above the owner when the owner is clicked, and
# gives the focus back to the owner when it closes. Each case ends with Esc on the main window, which must reach
# it without help, and checks the program's status.
# usage: owned_windows_test.sh BIN_DIR CELL_POINT [CASE...]
set -u
bin=$1
cell_point=$2
type=21
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"
[[ -n $wm ]] || { echo "openbox is needed: the window manager is what keeps an owned window above" >&2; exit 1; }

# Whether the window lies above the other one in the window manager's stacking order. An order without both
# is no answer (2).
above() {  # window other
  local order top low
  order=$(xprop -root _NET_CLIENT_LIST_STACKING 2>"$x_err" | grep -o '0x[0-9a-f]*') && [[ ! -s $x_err ]] ||
    { fail "no stacking order: $(head -n 1 "$x_err")"; return 2; }
  top=$(grep -nx "$(printf '0x%x' "$1")" <<<"$order" | cut -d: -f1)
  low=$(grep -nx "$(printf '0x%x' "$2")" <<<"$order" | cut -d: -f1)
  [[ -n $top && -n $low ]] || { fail "$1 or $2 is not in the stacking order"; return 2; }
  (( top > low ))
}

# A point of a window below another one (its window coordinates) that the one above leaves uncovered, in point:
# the middle of the widest strip of the window beside the one above.
free_point() {  # window below, window above
  local X Y WIDTH HEIGHT SCREEN WINDOW ox oy ow oh strip best=0
  point=""
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" && ox=$X oy=$Y ow=$WIDTH oh=$HEIGHT &&
    eval "$(xdotool getwindowgeometry --shell "$2" 2>/dev/null)" || { fail "no geometry of $1 or $2"; return 1; }
  strip=$(( Y - oy )); (( strip > best )) && best=$strip point="$(( ow / 2 )) $(( strip / 2 ))"
  strip=$(( oy + oh - Y - HEIGHT )); (( strip > best )) && best=$strip point="$(( ow / 2 )) $(( oh - strip / 2 - 1 ))"
  strip=$(( X - ox )); (( strip > best )) && best=$strip point="$(( strip / 2 )) $(( oh / 2 ))"
  strip=$(( ox + ow - X - WIDTH )); (( strip > best )) && best=$strip point="$(( ow - strip / 2 - 1 )) $(( oh / 2 ))"
  [[ -n $point ]] || fail "$2 covers the whole of $1"
}

# The window that just opened takes the focus and is a dialog transient for its owner; once the window manager
# has handled a click on the owner (or on a window below it, where the window covers the whole owner), the
# window is still above the owner.
check_owned() {  # window owner what [window clicked]
  local clicked=${4:-$2}
  x_wait 20 focused "$1" || { fail "the $3 never got the focus"; return 1; }
  x_window_is "$1" DIALOG "$2" || { fail "the $3 is not a dialog transient for its owner"; return 1; }
  free_point "$clicked" "$1" && click_in "$clicked" $point && wm_handled || return 1
  above "$1" "$2" || fail "the $3 went below its owner"
}

# Closes the window one way: "key K" (K pressed in it), "click X Y" (a point of it), or "wm" (the window
# manager's Alt+F4, Alt held until the window is gone, as a hand holds it); activated first only when it has
# lost the focus (to a click on its owner). Once it is gone the owner has the focus.
close_to_owner() {  # window owner what way...
  local w=$1 owner=$2 what=$3
  shift 3
  focused "$w" || xdotool windowactivate "$w" 2>/dev/null
  x_wait 20 focused "$w" || { fail "the $what did not take the focus back"; return 1; }
  case $1 in
    key) xdotool key "$2" ;;
    click) click_in "$w" "$2" "$3" ;;
    wm) xdotool keydown alt key F4 ;;
  esac
  x_wait 20 gone "$w" || fail "the $what stayed"
  [[ $1 == wm ]] && xdotool keyup alt
  [[ -z $case_error ]] || return 1
  x_wait 20 focused "$owner" || fail "the focus did not come back to the owner of the $what"
}

# The key assignment panel, and the on-screen keyboard opened from its page 1 (the button at (104, 260) of
# the panel's picture, scale 1.5); the panel closed with its close cell, and with Esc once the keyboard closed
# with Esc has given it the focus back.
case_key_panel_and_keyboard() {
  local keys keyboard
  start_sim && start_app && wait_main && click_cell 104 && panel_opened "key assignment panel" && keys=$panel &&
    check_owned "$keys" "$main" "key assignment panel" &&
    close_to_owner "$keys" "$main" "key assignment panel" click 834 33 &&
    click_cell 105 && panel_opened "key assignment panel" && keys=$panel &&
    click_in "$keys" 156 390 && panel_opened "on-screen keyboard" "$keys" && keyboard=$panel &&
    check_owned "$keyboard" "$keys" "on-screen keyboard" &&
    close_to_owner "$keyboard" "$keys" "on-screen keyboard" key Escape &&
    close_to_owner "$keys" "$main" "key assignment panel" key Escape &&
    escape_main
  finish "key assignment panel and on-screen keyboard"
}

# The backlight panel, its multi-key dialog (Multi Key at (461, 437) of the panel's picture; it covers the
# whole panel, so the main window is clicked) and the colour dialog of the multi-key dialog (its colour button
# at (626, 63)); the panel closed with its Cancel (851, 437), and with Esc once the multi-key dialog has
# given it the focus back.
case_backlight_panel_and_multi_key() {
  local backlight multikey
  start_sim && start_app && wait_main && click_cell 94 && panel_opened "backlight panel" && backlight=$panel &&
    check_owned "$backlight" "$main" "backlight panel" &&
    close_to_owner "$backlight" "$main" "backlight panel" click 1276 655 &&
    click_cell 94 && panel_opened "backlight panel" && backlight=$panel &&
    click_in "$backlight" 692 655 && panel_opened "multi-key dialog" "$backlight" && multikey=$panel &&
    check_owned "$multikey" "$backlight" "multi-key dialog" "$main" &&
    click_in "$multikey" 939 94 && wait_dialog "$multikey" &&
    check_owned "$dialog" "$multikey" "colour dialog" &&
    close_to_owner "$dialog" "$multikey" "colour dialog" key Escape &&
    close_to_owner "$multikey" "$backlight" "multi-key dialog" wm &&
    close_to_owner "$backlight" "$main" "backlight panel" key Escape &&
    escape_main
  finish "backlight panel, multi-key and colour dialogs"
}

# The firmware update dialog, closed with Esc; then writing the keys, which ends with the "OK!!" box, closed with
# Enter (its OK button) and, written again, with the window manager's close.
case_firmware_dialog_and_message_box() {
  start_sim && start_app && wait_main && click_cell 96 && panel_opened "firmware update dialog" &&
    check_owned "$panel" "$main" "firmware update dialog" &&
    close_to_owner "$panel" "$main" "firmware update dialog" key Escape &&
    click_cell 93 && wait_dialog "$main" &&
    check_owned "$dialog" "$main" "message box" &&
    close_to_owner "$dialog" "$main" "message box" key Return &&
    click_cell 93 && wait_dialog "$main" &&
    close_to_owner "$dialog" "$main" "message box" wm &&
    escape_main
  finish "firmware update dialog and message box"
}

# Help without a help file beside the program: the shell's box about it, closed with Esc.
case_help_box() {
  start_sim && start_app && wait_main && click_cell 87 && wait_dialog "$main" &&
    check_owned "$dialog" "$main" "help file's box" &&
    close_to_owner "$dialog" "$main" "help file's box" key Escape &&
    escape_main
  finish "help file's box"
}

cases=(key_panel_and_keyboard backlight_panel_and_multi_key firmware_dialog_and_message_box help_box)
# Names after the first two arguments run those cases alone.
(( $# > 2 )) && cases=("${@:3}")
for c in "${cases[@]}"; do "case_$c"; done

echo "$passes passed, $failures failed"
(( failures == 0 ))
