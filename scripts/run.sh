#!/usr/bin/env bash
# Builds the program and starts it: against a real keyboard when one is attached, otherwise against the
# simulated one. On $DISPLAY when there is one; otherwise under Xvfb, where it saves a screenshot of the main
# window and ends.
# Options: --type N (simulated device type, default 21), --screenshot FILE (where the Xvfb run saves its
# picture; default build/screenshot-main-N.png).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
type=21
shot=""
while (( $# )); do
  case "$1" in
    --type) type=${2:?--type needs a device type}; shift 2 ;;
    --screenshot) shot=${2:?--screenshot needs a file}; shift 2 ;;
    *) echo "usage: $0 [--type N] [--screenshot FILE]" >&2; exit 2 ;;
  esac
done
"$top/scripts/install-deps.sh"
dir=$("$top/scripts/build.sh" normal)
bin="$dir/bin"

# A real keyboard: a hidraw node whose HID device has vendor 0483.
real_keyboard() {
  grep -qsi '^HID_ID=[0-9a-f]*:00000483:' /sys/class/hidraw/hidraw*/device/uevent
}

# The udev rule lets the logged-in user open the keyboard's configuration interface; install it when it is
# missing or different, and only where we may (root, or sudo without a password prompt).
install_udev_rule() {
  local rule="$top/platform/udev/70-tarvik-keyboard.rules" dest=/etc/udev/rules.d/70-tarvik-keyboard.rules
  cmp -s "$rule" "$dest" && return 0
  local sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    if sudo -n true 2>/dev/null; then sudo="sudo -n"; else
      echo "Not installing $dest (needs root): the keyboard may not open without it." >&2; return 0
    fi
  fi
  $sudo install -m 0644 "$rule" "$dest"
  if command -v udevadm >/dev/null; then
    $sudo udevadm control --reload || true
    $sudo udevadm trigger --subsystem-match=hidraw || true
  fi
  echo "Installed $dest."
}

if real_keyboard; then
  install_udev_rule
  echo "Keyboard attached; HID interfaces found:"
  "$bin/tarvik-hidlist"
else
  echo "No keyboard attached: starting a simulated keyboard of device type $type."
  out=$(mktemp)
  "$bin/tarvik-kbsim" --type "$type" >"$out" &
  sim=$!
  trap 'kill -TERM $sim 2>/dev/null || true; wait $sim 2>/dev/null || true; rm -f "$out"' EXIT
  for _ in $(seq 50); do [[ -s "$out" ]] && break; kill -0 $sim 2>/dev/null || break; sleep 0.1; done
  [[ -s "$out" ]] || { echo "The simulated keyboard did not start." >&2; exit 1; }
  echo "HID interfaces found:"
  "$bin/tarvik-hidlist"
fi

if [[ -n "${DISPLAY:-}" ]]; then
  "$bin/Tarvik"
  exit 0
fi

# No display: the program under Xvfb, a screenshot of its window once it has painted, then the end.
shot=${shot:-"$dir/screenshot-main-$type.png"}
mkdir -p "$(dirname "$shot")"
export TARVIK_BIN="$bin" TARVIK_SHOT="$shot"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  "$TARVIK_BIN/Tarvik" &
  app=$!
  geometry=""
  for _ in $(seq 100); do
    # The main window: the largest mapped top-level window named Tarvik ("WxH+X+Y ID"). A listing that met a
    # window going away fails and finds nothing: it is taken again.
    geometry=$(xwininfo -root -children 2>/dev/null |
               sed -n "s/^ *\(0x[0-9a-f]*\) \"Tarvik\": (\"Tarvik\".* \([0-9]*x[0-9]*+[0-9]*+[0-9]*\) .*/\2 \1/p" |
               sort -t x -k1,1nr | head -n 1)
    [[ -n "$geometry" ]] && break
    kill -0 $app 2>/dev/null || break
    sleep 0.1
  done
  status=0
  if [[ -n "$geometry" ]]; then
    IFS="x+ " read -r w h x y id <<<"$geometry"
    # Painted once its picture holds still (two looks alike).
    for _ in $(seq 100); do
      a=$("$TARVIK_BIN/screen_grab" --sums "$id" 0 0 "$w" "$h") && b=$("$TARVIK_BIN/screen_grab" --sums "$id" 0 0 "$w" "$h") &&
        [[ $a == "$b" ]] && break
      sleep 0.1
    done
    if "$TARVIK_BIN/screen_grab" "$TARVIK_SHOT" "$x" "$y" "$w" "$h"; then echo "Screenshot: $TARVIK_SHOT"; else status=1; fi
  else
    echo "The program showed no window (see its messages above)." >&2
    status=1
  fi
  kill -TERM $app 2>/dev/null || true
  wait $app 2>/dev/null || true
  exit $status
'
