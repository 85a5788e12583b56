#!/usr/bin/env bash
# signals_test.sh BUILD_DIR: fxhost stopped from outside while it runs under
# the project's wrapper (scripts/wine, which ./run fxhost uses). SIGTERM,
# SIGHUP and SIGINT sent to the wrapper reach fxhost as Ctrl-C: the run
# exits 3, leaves neither the output nor its partial file, and no fxhost
# goes on running to write the output later. A program named fxhost.exe
# that exits 0 without its exit note (as Wine ends one whose server went
# away) is reported as not finished.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: signals_test.sh BUILD_DIR}
work=$BUILD_DIR/tests/scripts/signals
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
fxhost=$BUILD_DIR/bin/fxhost.exe

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Job control: each background command in a process group of its own, which
# takes SIGINT as a terminal's foreground job does.
set -m
# Every run here must outlast the signal sent to it: the noise PNGs are
# written on one thread, which takes seconds on any number of processors.
export FXHOST_THREADS=1

# A picture whose render and PNG encoding take a few seconds: random RGB bytes.
width=3000 height=2000
{ printf 'P6\n%d %d\n255\n' "$width" "$height"; head -c $((width * height * 3)) /dev/urandom; } >big.ppm

for signal in TERM HUP INT; do
  out=out-$signal.png
  "$ROOT/scripts/wine" "$fxhost" apply --progress --high-quality big.ppm "$out" 2>"$signal.log" &
  pid=$!
  # The bar shows once the render runs.
  for _ in $(seq 300); do
    grep -q 'rows' "$signal.log" 2>/dev/null && break
    sleep 0.1
  done
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 3 ] || fail "SIG$signal: exit status $status, not 3: $(tail -c 300 "$signal.log")"
  [ "$(tail -n 1 "$signal.log")" = "fxhost: cancelled; nothing written" ] ||
    fail "SIG$signal: the last line is '$(tail -n 1 "$signal.log" | tail -c 200)'"
  # An fxhost left running would write the output within these seconds.
  sleep 3
  [ ! -e "$out" ] || fail "SIG$signal: $out was written"
  [ ! -e ".$out.fxhost-partial" ] || fail "SIG$signal: .$out.fxhost-partial was left behind"
done

# wait_for_rows LOG: until the progress bar shows in LOG (the render runs).
wait_for_rows() {
  for _ in $(seq 300); do
    grep -q 'rows' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
}
# no_output OUT WHAT: neither OUT nor its partial file is there, even after
# the seconds in which an fxhost left running would write it.
no_output() {
  sleep 3
  [ ! -e "$1" ] || fail "$2: $1 was written"
  [ ! -e ".$1.fxhost-partial" ] || fail "$2: .$1.fxhost-partial was left behind"
}

# The launcher killed outright (SIGKILL, no trap runs): fxhost goes with it.
"$ROOT/run" fxhost apply --progress --high-quality big.ppm out-launcher.png 2>launcher.log &
pid=$!
wait_for_rows launcher.log
kill -KILL "$pid"
wait "$pid" 2>/dev/null
no_output out-launcher.png "the launcher killed"

# fxhost.exe killed outright: one line of fxhost's, none of bash's.
"$ROOT/scripts/wine" "$fxhost" apply --progress --high-quality big.ppm out-kill.png 2>kill.log &
pid=$!
wait_for_rows kill.log
kill -KILL "$(pgrep -P "$pid" | head -n 1)"
status=0
wait "$pid" || status=$?
[ "$status" -eq 137 ] || fail "fxhost.exe killed: exit status $status, not 137"
[ "$(tail -n 1 kill.log)" = "fxhost: ended by SIGKILL; nothing written" ] ||
  fail "fxhost.exe killed: the last line is '$(tail -n 1 kill.log | tail -c 200)'"
! grep -q 'Killed' kill.log || fail "fxhost.exe killed: bash's line: $(grep Killed kill.log)"
no_output out-kill.png "fxhost.exe killed"

# timeout signals the whole process group, fxhost.exe too, at any stage:
# status 124 and one line that says how the run ended. The picture takes
# several seconds.
{ printf 'P6\n%d %d\n255\n' 4000 3000; head -c $((4000 * 3000 * 3)) /dev/urandom; } >bigger.ppm
for seconds in 0.2 1; do
  status=0
  timeout "$seconds" "$ROOT/run" fxhost apply --high-quality bigger.ppm out-timeout.png \
    2>timeout.log || status=$?
  [ "$status" -eq 124 ] || fail "timeout $seconds: exit status $status, not 124"
  lines=$(grep -c '^fxhost: ' timeout.log)
  [ "$lines" -eq 1 ] && grep -qE '^fxhost: (ended by SIGTERM|cancelled)' timeout.log &&
    ! grep -qE 'Terminated|Killed' timeout.log ||
    fail "timeout $seconds: stderr is '$(tail -c 300 timeout.log)'"
  no_output out-timeout.png "timeout $seconds"
done

# An exit status 0 counts only with fxhost's note of it.
"$ROOT/scripts/wine" "$fxhost" --version >/dev/null 2>version.log ||
  fail "fxhost --version: exit status $?, $(cat version.log)"
status=0
"$ROOT/scripts/wine" "$fxhost" apply missing.png out.png 2>missing.log || status=$?
[ "$status" -eq 2 ] || fail "a refusal: exit status $status, not 2"
mkdir -p silent
cp "$BUILD_DIR/bin/fxhost_options_tests.exe" silent/fxhost.exe
status=0
"$ROOT/scripts/wine" silent/fxhost.exe --gtest_filter=none >/dev/null 2>silent.log || status=$?
[ "$status" -eq 125 ] || fail "an fxhost.exe without its note: exit status $status, not 125"
grep -q 'ended without finishing' silent.log || fail "no word on the unfinished run: $(cat silent.log)"

[ "$failures" -eq 0 ] && echo "every stopped run wrote nothing and reported no success"
[ "$failures" -eq 0 ]
