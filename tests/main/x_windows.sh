# X queries for the scripts that drive the real program under Xvfb; sourced, after setting x_err to a
# scratch file. A query that meets a window being destroyed fails with an X error (BadWindow) and answers
# nothing, which must not be read as "no window": these tell the two apart and retry a search that failed.

# The visible windows of a class (a regular expression), bottom first, once a search has run without an
# X error; an empty list is an answer. False, with the last error, when 50 searches in a row failed.
x_windows() {  # class
  local out
  for _ in $(seq 50); do
    out=$(xdotool search --onlyvisible --class "$1" 2>"$x_err")
    if [[ ! -s $x_err ]]; then
      [[ -n $out ]] && printf '%s\n' "$out"
      return 0
    fi
    sleep 0.05
  done
  echo "xdotool search kept failing: $(head -n 2 "$x_err")" >&2
  return 1
}

# Properties of a window, as xprop prints them; false when the window is gone (or the query failed).
x_prop() {  # window property...
  local out
  [[ -n $1 ]] || { echo "x_prop: no window" >&2; return 1; }
  out=$(xprop -id "$1" "${@:2}" 2>"$x_err") && [[ ! -s $x_err ]] || return 1
  printf '%s\n' "$out"
}

# The window that has the keyboard focus (decimal, as xdotool search prints ids).
x_focus() { xdotool getwindowfocus -f 2>/dev/null; }

# Whether a window is of a type (NORMAL, DIALOG) and transient for the owner: "" for a window that is nobody's
# transient, "-" for any owner. False also when the window is gone.
x_window_is() {  # window type owner
  local props
  props=$(x_prop "$1" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR) || return 1
  grep -q "_NET_WM_WINDOW_TYPE_$2" <<<"$props" || return 1
  case $3 in
    -) return 0 ;;
    "") grep -q '^WM_TRANSIENT_FOR:  not found' <<<"$props" ;;
    *) grep -qix "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$3")" <<<"$props" ;;
  esac
}

# Runs the command every 0.1 s until it succeeds; false once the given seconds have passed (on the clock: a
# busy machine makes each try slow), or at once when the command returns 2 (it cannot be answered: the
# searches keep failing).
x_wait() {  # seconds command...
  local end=$(( SECONDS + $1 )) status
  shift
  while :; do
    "$@"
    status=$?
    (( status == 0 || status == 2 )) && return $status
    (( SECONDS < end )) || return 1
    sleep 0.1
  done
}
