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
if command -v openbox >/dev/null; then openbox --sm-disable >/dev/null 2>&1 & wm=$!; sleep 0.5; fi
"$build/bin/tarvik-kbsim" --type 21 >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
"$prefix/bin/tarvik" >"$work/app.log" 2>&1 &
app=$!
main=""
for _ in $(seq 200); do
  main=$(xdotool search --onlyvisible --class '^Tarvik$' 2>/dev/null | head -n 1)
  [[ -n $main ]] && break
  sleep 0.1
done
sleep 1
check "the window shows" test -n "$main"
props=$(xprop -id "$main" WM_NAME _NET_WM_NAME _NET_WM_ICON 2>/dev/null | head -n 5)
check "WM_NAME is the title" grep -q 'WM_NAME(STRING) = "Tarvik"' <<<"$props"
check "_NET_WM_NAME is the title" grep -q '_NET_WM_NAME(UTF8_STRING) = "Tarvik"' <<<"$props"
check "_NET_WM_ICON holds the icon" grep -q 'Icon (' <<<"$props"

# The exit button's question: transient for the main window and modal.
xy=$("$build/bin/cell_point" 21 1080 89)
xdotool mousemove --window "$main" $xy click 1
box=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --class '^Tarvik$' 2>/dev/null); do
    [[ $w != "$main" ]] && box=$w
  done
  [[ -n $box ]] && break
  sleep 0.1
done
sleep 0.5
check "the question shows" test -n "$box"
check "the question is transient for the main window" \
  grep -qi "window id # $(printf '0x%x' "$main")" <(xprop -id "$box" WM_TRANSIENT_FOR)
check "the question is modal" grep -q _NET_WM_STATE_MODAL <(xprop -id "$box" _NET_WM_STATE)
xdotool key Escape  # No to saving: the program ends
status=timeout
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if ! kill -0 "$app" 2>/dev/null; then wait "$app"; status=$?; app=""; fi
check "the installed program ends with status 0" test "$status" = 0
grep -qE 'AddressSanitizer|runtime error' "$work/app.log" && { cat "$work/app.log"; failures=$((failures + 1)); }

echo "$failures failed"
(( failures == 0 ))
