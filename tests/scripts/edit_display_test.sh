#!/usr/bin/env bash
# edit_display_test.sh BUILD_DIR: ./run edit opens fxhost edit's window on the
# caller's display (a virtual one, Xvfb, started here) and refuses in one line
# without a display. Every X and Wine process it starts is stopped on every
# way out.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: edit_display_test.sh BUILD_DIR}
work=$BUILD_DIR/tests/scripts/edit_display
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

xvfb_pid="" edit_pid=""
stop() {
  if [ -n "$edit_pid" ]; then
    kill -TERM "$edit_pid" 2>/dev/null
    wait "$edit_pid" 2>/dev/null
  fi
  # The X11 prefix's server was started by this test's edit: it ends a few
  # seconds after its last program.
  WINEPREFIX=$BUILD_DIR/wineprefix-x11 timeout 30 wineserver -w </dev/null >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap stop EXIT

{ printf 'P6\n64 48\n255\n'; head -c $((64 * 48 * 3)) /dev/urandom; } >small.ppm

# Without a display: one line, exit 2.
status=0
env -u DISPLAY "$ROOT/run" edit small.ppm 2>nodisplay.log || status=$?
[ "$status" -eq 2 ] || fail "without DISPLAY: exit status $status, not 2"
[ "$(wc -l <nodisplay.log)" -eq 1 ] && grep -q '^edit: no DISPLAY' nodisplay.log ||
  fail "without DISPLAY: '$(cat nodisplay.log)'"

display=""
for n in $(seq 160 220); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp </dev/null >xvfb.log 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done

DISPLAY=$display "$ROOT/run" edit small.ppm out.png </dev/null >edit.log 2>&1 &
edit_pid=$!
found=0
for _ in $(seq 600); do
  if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"small.ppm - fxhost edit"'; then
    found=1
    break
  fi
  kill -0 "$edit_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$found" -eq 1 ] || fail "./run edit opened no window on $display: $(tail -c 300 edit.log)"

[ "$failures" -eq 0 ] || exit 1
echo "edit_display: all passed"
