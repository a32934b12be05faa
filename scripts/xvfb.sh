# Sourced by the scripts that need a real X server. start_xvfb WORK starts Xvfb on a free display
# (it tells us the number), waits for it and exports DISPLAY and a private XDG_RUNTIME_DIR under
# WORK; the server's pid is left in $xvfb for the caller's clean-up.
start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(cat "$work/display")"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# A scratch folder in $work for a test on the X server, removed when the script exits, together
# with the program ($app) and the X server ($xvfb) the script started.
make_scratch() {
  work=$(mktemp -d)
  trap '[ -n "${app:-}" ] && kill "$app" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
}
