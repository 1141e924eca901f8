#!/usr/bin/env bash
# Builds the program and starts it: against a real keyboard when one is attached, otherwise against the
# simulated one. Options: --type N (simulated device type, default 21).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
type=21
while (( $# )); do
  case "$1" in
    --type) type=${2:?--type needs a device type}; shift 2 ;;
    *) echo "usage: $0 [--type N]" >&2; exit 2 ;;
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
echo "The program itself is not there yet."
