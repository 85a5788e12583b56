#!/usr/bin/env bash
# layers_test.sh: fxhost's folders keep their order. A folder includes only
# from itself and the folders it stands on, the units of fxhost/image include
# one another without a circle, no folder holds more than 15 source files,
# and the extensions of the output formats are named in the format table
# alone.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT/fxhost" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each folder and the folders it may include from: the command line and the
# running of a module stand side by side on the images.
declare -A below=(
  [base]=""
  [image]="base"
  [cli]="base image"
  [run]="base image"
  [edit]="base image cli run"
  [commands]="base image cli run edit"
)
for folder in "${!below[@]}"; do
  for other in "${!below[@]}"; do
    [ "$other" != "$folder" ] || continue
    case " ${below[$folder]} " in *" $other "*) continue ;; esac
    found=$(grep -rn "#include \"$other/" "$folder")
    [ -z "$found" ] || fail "$folder includes from $other:
$found"
  done
done

# Include edges between units (a .cpp and its .h are one unit) of image/;
# tsort reports a loop.
edges=$(grep -rn --include='*.cpp' --include='*.h' '#include "image/' image |
  sed -E 's#^([^:]*)\.(cpp|h):[0-9]+:\#include "([^"]*)\.h".*#\1 \3#' |
  awk '$1 != $2')
loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null)
[ -z "$loop" ] || fail "the units of fxhost/image include one another in a circle:
$loop"

while IFS= read -r folder; do
  count=$(find "$folder" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | wc -l)
  [ "$count" -le 15 ] || fail "$folder holds $count source files (at most 15)"
done < <(find . -type d)

listed=$(grep -rnE '"(png|jpe?g|tiff?|pgm|ppm|pam)"' --include='*.cpp' --include='*.h' . |
  grep -v '^./image/formats.cpp:')
[ -z "$listed" ] || fail "output extensions named outside the format table:
$listed"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "fxhost's layers hold"
