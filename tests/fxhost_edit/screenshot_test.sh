#!/usr/bin/env bash
# screenshot_test.sh BUILD_DIR: pictures fxhost edit under Xvfb with Wine's X11
# driver (scripts/screenshot, in an X11 prefix of this test's own) and checks
# the picture against fxhost apply's render of the same parameters
# (screenshot_check.exe, in the test prefix). Every Wine and X process it
# starts is stopped on every way out; each step has a time limit.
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
timeout 60 "$ROOT/scripts/wine" "$bin/make_sample.exe" input.png </dev/null
timeout 60 "$ROOT/scripts/wine" "$bin/fxhost.exe" apply --quiet --params "$params" --rect "$rect" \
  input.png expected.png </dev/null
FX_X11_PREFIX=$BUILD_DIR/tests/fxhost_edit/wineprefix-x11 timeout 200 \
  "$ROOT/scripts/screenshot" "$work/shot.png" input.png -- --params "$params" --rect "$rect" \
  >layout.txt
cat layout.txt
timeout 60 "$ROOT/scripts/wine" "$bin/edit_screenshot_check.exe" input.png expected.png shot.png \
  layout.txt "$params" </dev/null
