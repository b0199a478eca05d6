# Drives the real program under Xvfb with a window manager (openbox) and xdotool, as a user
# does; sourced by journey.sh and screenshot.sh. Set before sourcing: XNAME (the script's name),
# APP (the program; default build/release/bin/vxapp); optional XOUT (where screenshots and logs
# stay), XBOUND (seconds any one wait may take). Every wait is for a window, a file or the
# program going idle, with the bound; nothing sleeps a fixed time and hopes.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
APP="${APP:-$ROOT/build/release/bin/vxapp}"
[ -e "$APP" ] && APP="$(realpath "$APP")"
BOUND="${XBOUND:-60}"   # seconds any one step may take (a sanitizer build on 2 loaded cores)

for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$XNAME: $tool is not installed (scripts/setup-deps.sh)"; exit 2; }
done
[ -x "$APP" ] || { echo "$XNAME: no program at $APP"; exit 2; }

WORK="$(mktemp -d "/tmp/lumora-$XNAME.XXXXXX")"
OUT="${XOUT:-$WORK/shots}"
mkdir -p "$OUT" "$WORK/home"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_RUNTIME_DIR="$WORK/run"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb QT_NO_GLIB=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

step_no=0
APP_PID=""
XVFB_PID=""
WM_PID=""

shot() { # a screenshot of the whole screen, named after the step
  if command -v scrot >/dev/null; then scrot -o "$OUT/$(printf %02d "$step_no")-$1.png" 2>/dev/null || true; fi
}

# Also called inside $(...): it records the failure and ends; the EXIT trap of the main shell
# reports it and cleans up.
fail() {
  [ -f "$WORK/failed" ] || echo "step $step_no: $*" >"$WORK/failed"
  exit 1
}

cleanup() {
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}

on_exit() {
  local rc=$?
  if [ $rc -ne 0 ] || [ -f "$WORK/failed" ]; then
    echo "$XNAME: FAILED at $(cat "$WORK/failed" 2>/dev/null || echo "step $step_no (status $rc)")"
    shot failure
    [ -f "$WORK/app.log" ] && { echo "--- program output ---"; tail -40 "$WORK/app.log"; }
    echo "$XNAME: screenshots and logs kept in $WORK"
    cleanup
    exit 1
  fi
  cleanup
  [ -n "${XOUT:-}" ] || rm -rf "$WORK"
}
trap on_exit EXIT

step() { step_no=$((step_no + 1)); echo "$XNAME: $step_no. $*"; }

alive() { kill -0 "$APP_PID" 2>/dev/null; }

# Polls the command until it succeeds, with the bound; the program must stay alive meanwhile.
until_true() {
  local what="$1" end=$((SECONDS + BOUND))
  shift
  while [ $SECONDS -lt $end ]; do
    "$@" && return 0
    alive || fail "the program ended while waiting for $what"
    xdotool sleep 0.1 2>/dev/null || true
  done
  fail "no $what within ${BOUND}s"
}

find_window() { WIN_ID="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"; [ -n "$WIN_ID" ]; }
no_window() { ! find_window "$1"; }

# Waits for a visible window whose name matches the pattern and prints its id.
wait_window() { until_true "window '$1'" find_window "$1"; echo "$WIN_ID"; }
# Waits until no visible window matches the pattern.
wait_gone() { until_true "closing of window '$1'" no_window "$1"; }
wait_file() { until_true "file $1" test -s "$1"; }

wait_exit() {
  local end=$((SECONDS + BOUND)) rc=0
  while [ $SECONDS -lt $end ]; do
    if ! alive; then
      wait "$APP_PID" || rc=$?
      APP_PID=""
      [ "$rc" -eq 0 ] || fail "the program exited with status $rc"
      return 0
    fi
    xdotool sleep 0.1 2>/dev/null || true
  done
  fail "the program did not exit within ${BOUND}s"
}

# Waits until the program has finished what it is doing: a draw in progress swallows keys, as
# a user's would be, so a step waits for the program to go idle (its processor time stops
# growing for half a second), with the bound.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat" 2>/dev/null || echo 0; }
wait_idle() {
  local end=$((SECONDS + BOUND)) last now quiet=0
  last="$(cpu_ticks)"
  while [ $SECONDS -lt $end ]; do
    alive || fail "the program ended while busy"
    xdotool sleep 0.1 2>/dev/null || true
    now="$(cpu_ticks)"
    if [ "$now" -le "$((last + 1))" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last="$now"
    [ $quiet -ge 5 ] && return 0
  done
  fail "the program stayed busy for ${BOUND}s"
}

# Keys go to the focused window, as the window system sends them.
keys() {
  local win="$1"; shift
  wait_idle
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers --delay 60 "$@"
}
type_text() { xdotool type --delay 20 -- "$1"; }

start_app() {
  "$APP" "$@" >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
}

# --- the display -------------------------------------------------------------------------------
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NO=$n; break; }
done
export DISPLAY=":$DISPLAY_NO"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
end=$((SECONDS + BOUND))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  [ $SECONDS -lt $end ] || fail "Xvfb did not start"
  kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended: $(cat "$WORK/xvfb.log")"
done
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
