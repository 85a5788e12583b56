#!/usr/bin/env bash
# native_parsers_test.sh: the parsers that the fuzzing build takes (the
# sources of fuzz/CMakeLists.txt) still compile natively, with no Windows
# header, so that ./run fuzz keeps building. Only the compile step, with
# -fsyntax-only: the fuzzing itself is ./run fuzz's and ./run stress's.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
compiler=clang++-14
command -v "$compiler" >/dev/null || { echo "SKIP: $compiler is not installed (scripts/setup)"; exit 77; }

cmakelists=$ROOT/fuzz/CMakeLists.txt
sources=$(sed -n 's#^ *\${FXHOST}/\([^ )]*\.cpp\).*#fxhost/\1#p' "$cmakelists")
# The definitions the fuzzing build gives the parsers, as -D options.
defines=$(sed -n 's/^target_compile_definitions(fxhost_parsers PRIVATE \(.*\))$/\1/p' "$cmakelists" |
  sed 's/[^ ][^ ]*/-D&/g')
[ -n "$sources" ] || { echo "FAIL: no fxhost sources found in fuzz/CMakeLists.txt" >&2; exit 1; }
failures=0
for f in $sources "$ROOT"/fuzz/*.cpp; do
  case "$f" in /*) ;; *) f=$ROOT/$f ;; esac
  # shellcheck disable=SC2086
  if ! out=$("$compiler" -std=c++17 -fsyntax-only $defines -I "$ROOT/fxhost" "$f" 2>&1); then
    echo "FAIL: ${f#"$ROOT"/} does not compile natively:" >&2
    echo "$out" | head -5 >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "the fuzzing build's parsers compile natively"
