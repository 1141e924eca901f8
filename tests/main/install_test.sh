#!/usr/bin/env bash
# `cmake --install` puts the program, its libraries, the picture library, the udev rule, the desktop entry and
# the icons in their places, and the installed program runs as a desktop program: its title and icon on its
# window, a box transient for and modal to it, status 0 at its end. Run by ctest under xvfb-run -a.
# usage: install_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
prefix=$work/prefix
export QT_QPA_PLATFORM=xcb WINPORT_HID_SIM_DIR=$work/sim HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$WINPORT_HID_SIM_DIR" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0 sim="" app="" wm=""
cleanup() {
  [[ -n $app ]] && kill -KILL "$app" 2>/dev/null
  [[ -n $sim ]] && kill -TERM "$sim" 2>/dev/null
  [[ -n $wm ]] && kill -TERM "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
check() {  # description, then the command that must succeed
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "PASS $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

for f in lib/tarvik/Tarvik lib/tarvik/TarvikRES.dll lib/tarvik/libTarvikHWI.so lib/tarvik/libwinport.so \
         lib/tarvik/libwinport-ui.so lib/udev/rules.d/70-tarvik-keyboard.rules share/applications/tarvik.desktop; do
  check "installed $f" test -s "$prefix/$f"
done
check "bin/tarvik runs the program" test "$(readlink -f "$prefix/bin/tarvik")" = "$(readlink -f "$prefix/lib/tarvik/Tarvik")"
for size in 16 22 24 32 48 64 128 256; do
  check "icon ${size}x$size" test -s "$prefix/share/icons/hicolor/${size}x$size/apps/tarvik.png"
done
desktop=$prefix/share/applications/tarvik.desktop
check "desktop entry runs tarvik" grep -qx 'Exec=tarvik' "$desktop"
check "desktop entry names the icon" grep -qx 'Icon=tarvik' "$desktop"
if command -v desktop-file-validate >/dev/null; then check "desktop entry is valid" desktop-file-validate "$desktop"; fi
check "no path of the build tree in the program" bash -c "! readelf -d '$prefix/lib/tarvik/Tarvik' | grep -q '$build'"

# The installed program against the simulated keyboard, with a window manager.
source "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
x_err=$work/x.err
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  x_wait 20 wm_up || echo "openbox did not start" >&2
fi
"$build/bin/tarvik-kbsim" --type 21 >"$work/sim.out" 2>&1 &
sim=$!
x_wait 5 test -s "$work/sim.out" || echo "the simulated keyboard did not start" >&2
"$prefix/bin/tarvik" >"$work/app.log" 2>&1 &
app=$!
# The first window of the program's for which the test holds; its id in found.
find_window() {  # test command (given the window last)...
  local list w
  found=""
  list=$(x_windows '^Tarvik$') || return 2
  for w in $list; do "$@" "$w" && { found=$w; return 0; }; done
  return 1
}
focused() { [[ $(x_focus) == "$1" ]]; }
# The main window: a normal window, nobody's transient; it takes input once it has the focus.
is_main() { x_window_is "$1" NORMAL ""; }
main=""
x_wait 20 find_window is_main && main=$found
check "the window shows" test -n "$main"
check "the window has the focus" x_wait 20 focused "$main"
props=$(x_prop "$main" WM_NAME _NET_WM_NAME _NET_WM_ICON | head -n 5)
check "WM_NAME is the title" grep -q 'WM_NAME(STRING) = "Tarvik"' <<<"$props"
check "_NET_WM_NAME is the title" grep -q '_NET_WM_NAME(UTF8_STRING) = "Tarvik"' <<<"$props"
check "_NET_WM_ICON holds the icon" grep -q 'Icon (' <<<"$props"

# The exit button's question: a dialog transient for the main window, and modal.
is_question() { x_window_is "$1" DIALOG "$main"; }
xy=$("$build/bin/cell_point" 21 1080 89)
box=""
[[ -n $main ]] && xdotool mousemove --window "$main" $xy click 1 && x_wait 20 find_window is_question && box=$found
check "the question shows, transient for the main window" test -n "$box"
check "the question has the focus" x_wait 20 focused "$box"
check "the question is modal" grep -q _NET_WM_STATE_MODAL <(x_prop "$box" _NET_WM_STATE)
[[ -n $box ]] && focused "$box" && xdotool key Escape  # No to saving: the program ends
status=timeout
x_wait 20 eval '! kill -0 "$app" 2>/dev/null'
if ! kill -0 "$app" 2>/dev/null; then wait "$app"; status=$?; app=""; fi
check "the installed program ends with status 0" test "$status" = 0
grep -qE 'AddressSanitizer|runtime error' "$work/app.log" && { cat "$work/app.log"; failures=$((failures + 1)); }

echo "$failures failed"
(( failures == 0 ))
