#!/usr/bin/env bash
# screenshot_test.sh BUILD_DIR: pictures fxhost edit under Xvfb with Wine's X11
# driver (scripts/screenshot, in an X11 prefix of this test's own) and checks
# each picture against fxhost apply's render of the same parameters
# (screenshot_check.exe, in the test prefix): the fitted view of the sample
# picture, its split view (--split 50), and the 100 % view (--zoom 100
# --center X,Y) of a pattern picture larger than the preview. Every Wine and
# X process it starts is stopped on every way out; each step has a time limit.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: screenshot_test.sh BUILD_DIR}
source "$ROOT/scripts/wine-env"
bin=$BUILD_DIR/bin
work=$BUILD_DIR/tests/fxhost_edit/screenshot
rm -rf "$work"
mkdir -p "$work"
cd "$work"

params="45 0 60 1"
rect=40,30,599,449
centre=1100,300

# shot NAME INPUT EDIT-OPTIONS...: NAME.png and its layout NAME.txt.
shot() {
  local name=$1 input=$2
  shift 2
  FX_X11_PREFIX=$BUILD_DIR/tests/fxhost_edit/wineprefix-x11 timeout 200 \
    "$ROOT/scripts/screenshot" "$work/$name.png" "$input" -- --params "$params" "$@" >"$name.txt"
  cat "$name.txt"
}
# check NAME INPUT EXPECTED [VIEW...]
check() {
  local name=$1 input=$2 expected=$3
  shift 3
  timeout 60 "$ROOT/scripts/wine" "$bin/edit_screenshot_check.exe" "$input" "$expected" \
    "$name.png" "$name.txt" "$params" "$@" </dev/null
}

timeout 60 "$ROOT/scripts/wine" "$bin/make_sample.exe" input.png </dev/null
timeout 60 "$ROOT/scripts/wine" "$bin/fxhost.exe" apply --quiet --params "$params" --rect "$rect" \
  input.png expected.png </dev/null
timeout 60 "$ROOT/scripts/wine" "$bin/edit_pattern_picture.exe" large.png 1500 1100 </dev/null
timeout 60 "$ROOT/scripts/wine" "$bin/fxhost.exe" apply --quiet --params "$params" \
  large.png large-expected.png </dev/null

shot shot input.png --rect "$rect"
check shot input.png expected.png
shot split input.png --rect "$rect" --split 50
check split input.png expected.png --split 50
shot actual large.png --zoom 100 --center "$centre"
check actual large.png large-expected.png --actual "$centre"
