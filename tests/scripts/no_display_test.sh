#!/usr/bin/env bash
# no_display_test.sh BUILD_DIR: fxhost apply in a Wine prefix of this test's
# own with Wine's X11 driver and no DISPLAY, where Wine makes no window: the
# friendly options and the module's defaults (learned in a hidden parameter
# phase, which needs windows) give what the null-driver prefix of the other
# tests gives, no refusal ends in a stale "Success", and a signal still
# stops the run with nothing written. The prefix's server is stopped on
# every way out.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: no_display_test.sh BUILD_DIR}
work=$BUILD_DIR/tests/scripts/no_display
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fxhost=$BUILD_DIR/bin/fxhost.exe

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# "${x11[@]}" ARGS...: fxhost in the X11 prefix, without a display (one
# process, the launcher, for the signals).
x11=(env -u DISPLAY -u WAYLAND_DISPLAY FX_WINEPREFIX="$BUILD_DIR/tests/scripts/wineprefix-x11-headless"
     FX_GRAPHICS_DRIVER=x11 "$ROOT/scripts/wine" "$fxhost")
stop() {
  (unset DISPLAY; export WINEPREFIX=$BUILD_DIR/tests/scripts/wineprefix-x11-headless
   wineserver -k; wineserver -w) </dev/null >/dev/null 2>&1
}
trap stop EXIT

# The prefix is made first, with its own line.
"${x11[@]}" --version >/dev/null 2>&1 || fail "fxhost --version failed in the X11 prefix"
{ printf 'P6\n64 48\n255\n'; head -c $((64 * 48 * 3)) /dev/urandom; } >small.ppm
# The same runs in both prefixes give the same bytes, with nothing said.
cases=(
  "--degrees 120 --width 40 --high-quality"
  "--counter-clockwise"
  ""
  "--params 45_0_20_1"
)
for options in "${cases[@]}"; do
  read -r -a args <<<"${options//_/ }"
  [ "$options" != "--params 45_0_20_1" ] || args=(--params "45 0 20 1")
  status=0
  "${x11[@]}" apply "${args[@]}" small.ppm x11.png 2>x11.log || status=$?
  [ "$status" -eq 0 ] && [ ! -s x11.log ] ||
    fail "apply ${options:-with the defaults}: exit status $status: $(cat x11.log)"
  "$ROOT/scripts/wine" "$fxhost" apply "${args[@]}" small.ppm null.png 2>/dev/null ||
    fail "apply ${options:-with the defaults} in the null-driver prefix failed"
  cmp -s x11.png null.png || fail "apply ${options:-with the defaults}: the renders differ"
  rm -f x11.png null.png
done

# A refusal is its own one line, never a stale "Success".
status=0
"${x11[@]}" apply --degrees 9 missing.ppm out.png 2>missing.log || status=$?
[ "$status" -eq 2 ] && [ "$(cat missing.log)" = "fxhost: cannot open 'missing.ppm': there is no such file" ] ||
  fail "a refusal: exit status $status: $(cat missing.log)"

# SIGTERM to the launcher stops the run there too: exit 3, nothing written.
{ printf 'P6\n%d %d\n255\n' 3000 2000; head -c $((3000 * 2000 * 3)) /dev/urandom; } >big.ppm
set -m
"${x11[@]}" apply --progress --high-quality --degrees 30 big.ppm big.png 2>big.log &
pid=$!
for _ in $(seq 300); do
  grep -q 'rows' big.log 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 3 ] && [ "$(tail -n 1 big.log)" = "fxhost: cancelled; nothing written" ] ||
  fail "SIGTERM: exit status $status, last line '$(tail -n 1 big.log | tail -c 200)'"
sleep 3
[ ! -e big.png ] && [ ! -e .big.png.fxhost-partial ] || fail "SIGTERM: big.png or its partial file was written"
# The launcher killed outright: the copy goes too, and writes nothing.
"${x11[@]}" apply --progress --high-quality --degrees 30 big.ppm killed.png 2>killed.log &
pid=$!
for _ in $(seq 300); do
  grep -q 'rows' killed.log 2>/dev/null && break
  sleep 0.1
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null
sleep 3
[ ! -e killed.png ] && [ ! -e .killed.png.fxhost-partial ] ||
  fail "SIGKILL of the launcher: killed.png or its partial file was written"

grep -q 'Success' ./*.log && fail "a message ends in Success: $(grep -h Success ./*.log)"

[ "$failures" -eq 0 ] && echo "no_display: all passed"
[ "$failures" -eq 0 ]
