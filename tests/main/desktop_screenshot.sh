#!/usr/bin/env bash
# Pictures of the program on a desktop: under Xvfb with a light window manager (openbox), the main window with
# the exit button's question above it (its title bar shows the program's title and icon), the profile open
# dialog in Korean (Qt's own translations), and the key assignment panel a key opens, kept above the main window
# as its owner's dialog, saved in OUT_DIR. Run by hand:
#     xvfb-run -a -s "-screen 0 1920x1080x24" bash tests/main/desktop_screenshot.sh build docs/screenshots
set -eu
build=$1
out=$2
bin=$build/bin
work=$(mktemp -d)
export QT_QPA_PLATFORM=xcb WINPORT_HID_SIM_DIR=$work/sim HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$WINPORT_HID_SIM_DIR" "$HOME/Documents" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
x_err=$work/x.err
app=""
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$bin/tarvik-kbsim" --type 21 >"$work/sim.out" 2>&1 &
sim=$!
trap 'kill $app $sim $wm 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
x_wait 20 wm_up || { echo "openbox did not start" >&2; exit 1; }
x_wait 5 test -s "$work/sim.out" || { echo "the simulated keyboard did not start" >&2; exit 1; }

# The first window of the program's for which the test holds; its id in found.
find_window() {  # test command (given the window last)...
  local list w
  found=""
  list=$(x_windows '^Tarvik$') || return 2
  for w in $list; do "$@" "$w" && { found=$w; return 0; }; done
  return 1
}
is_main() { x_window_is "$1" NORMAL ""; }
is_dialog() { x_window_is "$1" DIALOG "$main"; }
focused() { [[ $(x_focus) == "$1" ]]; }
# The dialog has been painted once its picture holds still (two looks alike).
painted() {
  local size a b
  size=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  [[ -n $size ]] && a=$("$bin/screen_grab" --sums "$1" 0 0 $size) && b=$("$bin/screen_grab" --sums "$1" 0 0 $size) &&
    [[ $a == "$b" ]]
}

shoot() {  # file, cell that opens a dialog
  "$bin/Tarvik" >/dev/null 2>&1 &
  app=$!
  x_wait 20 find_window is_main || { echo "no main window" >&2; exit 1; }
  main=$found
  x_wait 20 focused "$main" || { echo "the main window never got the focus" >&2; exit 1; }
  xdotool mousemove --window "$main" $("$bin/cell_point" 21 1080 "$2") click 1
  x_wait 20 find_window is_dialog || { echo "no dialog for $1" >&2; exit 1; }
  dialog=$found
  x_wait 20 focused "$dialog" && x_wait 20 painted "$dialog" || { echo "the dialog for $1 never settled" >&2; exit 1; }
  "$bin/screen_grab" "$out/$1"
  echo "saved $out/$1"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
shoot desktop-exit-question.png 89
shoot desktop-open-dialog.png 91
shoot desktop-key-panel.png 104
