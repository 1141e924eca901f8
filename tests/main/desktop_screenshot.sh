#!/usr/bin/env bash
# Pictures of the program on a desktop: under Xvfb with a light window manager (openbox), the main window with
# the exit button's question above it (its title bar shows the program's title and icon), and the profile
# open dialog in Korean (Qt's own translations), saved in OUT_DIR. Run by hand:
#     xvfb-run -a -s "-screen 0 1920x1080x24" bash tests/main/desktop_screenshot.sh build docs/screenshots
set -eu
build=$1
out=$2
bin=$build/bin
work=$(mktemp -d)
export QT_QPA_PLATFORM=xcb WINPORT_HID_SIM_DIR=$work/sim HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$WINPORT_HID_SIM_DIR" "$HOME/Documents" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$bin/tarvik-kbsim" --type 21 >"$work/sim.out" 2>&1 &
sim=$!
trap 'kill $app $sim $wm 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
main_window() { xdotool search --onlyvisible --class '^Tarvik$' 2>/dev/null | head -n 1; }
shoot() {  # file, command that opens a dialog
  "$bin/Tarvik" >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 100); do [[ -n $(main_window) ]] && break; sleep 0.1; done
  sleep 1
  local w xy
  w=$(main_window)
  xy=$("$bin/cell_point" 21 1080 "$2")
  xdotool mousemove --window "$w" $xy click 1
  sleep 2
  "$bin/screen_grab" "$out/$1"
  echo "saved $out/$1"
  xdotool key Escape
  sleep 0.5
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
shoot desktop-exit-question.png 89
shoot desktop-open-dialog.png 91
