#!/usr/bin/env bash
# concurrency_test.sh BUILD_DIR: the project's commands run at the same time
# as one another on one build tree and its Wine prefix. Each scenario starts
# a long fxhost apply (or a screenshot), runs another command while it is
# under way, and checks that every command exits as it should and that no
# output is lost: each render is byte for byte the one made alone.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: concurrency_test.sh BUILD_DIR}
work=$BUILD_DIR/tests/scripts/concurrency
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A picture big enough for a render of about a second: random RGB bytes.
width=4000 height=3000
{ printf 'P6\n%d %d\n255\n' "$width" "$height"; head -c $((width * height * 3)) /dev/urandom; } >big.ppm
apply() { "$ROOT/run" fxhost apply --quiet --high-quality big.ppm "$1"; }
apply alone.ppm || { echo "FAIL: the reference render failed" >&2; exit 1; }

# check NAME STATUS OUTPUT...: the command's exit status was 0 and every
# output equals the render made alone.
check() {
  local name=$1 status=$2; shift 2
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  for out in "$@"; do
    cmp -s alone.ppm "$out" || fail "$name: $out is missing or differs from the render made alone"
  done
}

# Runs "apply OUT" in the background, then the other command, then waits.
# Prints the other command's status and the apply's.
beside_apply() {
  local out=$1; shift
  apply "$out" &
  local pid=$!
  sleep 0.3
  local other=0
  "$@" >"$out.other.log" 2>&1 || other=$?
  local mine=0
  wait "$pid" || mine=$?
  echo "$other $mine"
}

read -r a b < <(beside_apply two-a.ppm apply two-b.ppm)
check "two applies at once (first)" "$b" two-a.ppm
check "two applies at once (second)" "$a" two-b.ppm

read -r other mine < <(beside_apply demo.ppm env DEMO_OUT="$work/demo" "$ROOT/run" demo)
check "demo while an apply runs (apply)" "$mine" demo.ppm
[ "$other" -eq 0 ] && [ -s demo/circular-ripple.png ] && [ -s demo/circular-ripple-hq.png ] ||
  fail "demo while an apply runs: exit $other, $(cat demo.ppm.other.log)"

session_cycle() { "$ROOT/scripts/wine-session" start && "$ROOT/scripts/wine-session" stop; }
read -r other mine < <(beside_apply session.ppm session_cycle)
check "session start/stop while an apply runs (apply)" "$mine" session.ppm
[ "$other" -eq 0 ] || fail "session start/stop while an apply runs: exit $other"

# Two screenshots at once, in one X11 prefix of this test's own.
export FX_X11_PREFIX=$work/wineprefix-x11
"$ROOT/scripts/screenshot" shot-a.png >shot-a.log 2>&1 &
pid=$!
"$ROOT/scripts/screenshot" shot-b.png >shot-b.log 2>&1
b=$?
wait "$pid"
a=$?
for s in a b; do
  status=$a; [ $s = b ] && status=$b
  [ "$status" -eq 0 ] && [ -s "shot-$s.png" ] ||
    fail "two screenshots at once ($s): exit $status, $(tail -3 "shot-$s.log")"
done

# Ten programs started at once on a cold server, each one's output read
# through a pipe, in a prefix of this test's own whose server lingers a
# minute: every read ends with its program. (A program that became a new
# server's first one started Wine's services, which held its pipe open until
# the server ended.) The race is a narrow one: three rounds.
cold=$work/cold
BUILD_DIR=$cold "$ROOT/scripts/wine-session" start >cold.log 2>&1 || fail "cold server: $(cat cold.log)"
for round in 1 2 3; do
  WINEPREFIX=$cold/wineprefix wineserver -k 2>/dev/null
  WINEPREFIX=$cold/wineprefix wineserver -w
  start=$SECONDS
  for i in $(seq 10); do
    (
      out=$(BUILD_DIR=$cold FX_SERVER_LINGER=60 "$ROOT/scripts/wine" cmd /c echo "run$i" 2>&1 | cat)
      echo "$((SECONDS - start)) ${out//$'\r'/}" >"cold-$round-$i.log"
    ) &
  done
  wait
  for i in $(seq 10); do
    read -r spent said <"cold-$round-$i.log"
    [ "$said" = "run$i" ] && [ "$spent" -lt 30 ] ||
      fail "cold server, round $round, program $i: read for $spent s, said '$said'"
  done
done
WINEPREFIX=$cold/wineprefix wineserver -k 2>/dev/null

[ "$failures" -eq 0 ] && echo "all concurrent scenarios passed"
[ "$failures" -eq 0 ]
