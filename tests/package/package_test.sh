#!/usr/bin/env bash
# package_test.sh BUILD_DIR DIST_DIR: the release and the host author's kit
# as a user meets them. Unpacks the release into a fresh folder and a fresh
# Wine prefix, registers the module from there, finds it in fxhost list,
# renders the sample picture as the build tree's fxhost does, unregisters it
# and finds its registry values gone. Checks the release's DLL (exports,
# imports, version, resources), then builds the kit's example host from the
# unpacked kit alone and runs it on the release's module.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:?usage: package_test.sh BUILD_DIR DIST_DIR}
DIST_DIR=${2:?usage: package_test.sh BUILD_DIR DIST_DIR}
export ROOT BUILD_DIR
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
release_zip=$DIST_DIR/circular-ripple-$version-win32.zip
sdk_zip=$DIST_DIR/circular-ripple-sdk-$version.zip
for zip in "$release_zip" "$sdk_zip"; do
  [ -f "$zip" ] || { echo "FAIL: $zip is missing (./run package makes it)" >&2; exit 1; }
done

work=$BUILD_DIR/tests/package/unpacked
rm -rf "$work"
mkdir -p "$work/release" "$work/sdk"
cd "$work" || exit 1
(cd "$work/release" && cmake -E tar xf "$release_zip") || exit 1
(cd "$work/sdk" && cmake -E tar xf "$sdk_zip") || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each zip holds one top folder, named for the release or the kit and its version.
for kind in release:circular-ripple-$version sdk:circular-ripple-sdk-$version; do
  top=$(ls -A "$work/${kind%%:*}")
  [ "$top" = "${kind#*:}" ] && [ -d "$work/${kind%%:*}/$top" ] ||
    fail "the ${kind%%:*} zip unpacks into '$(echo $top)', not ${kind#*:}/"
done
release=$work/release/circular-ripple-$version
sdk=$work/sdk/circular-ripple-sdk-$version
# Every text has Windows line ends: each LF follows a CR.
for text in "$release"/{README.txt,THIRD-PARTY.txt,LICENSE,CHANGELOG} \
            "$sdk"/{README.txt,LICENSE,CMakeLists.txt,example_host.cpp,toolchain-i686-mingw.cmake} \
            "$sdk"/include/fx/*.h; do
  lf=$(tr -cd '\n' <"$text" | wc -c)
  crlf=$(grep -c $'\r$' "$text")
  [ "$lf" -gt 0 ] && [ "$crlf" -eq "$lf" ] || fail "${text#"$work"/}: $crlf of $lf lines end in CRLF"
done

# A prefix of the test's own, so that the registry starts empty.
export FX_WINEPREFIX=$work/wineprefix
source "$ROOT/scripts/wine-env"
wine_() { "$ROOT/scripts/wine" "$@" </dev/null; }
for file in CircularRipple.dll ORBFRM40.dll fxhost.exe README.txt LICENSE CHANGELOG THIRD-PARTY.txt; do
  [ -s "$release/$file" ] || fail "the release has no $file"
done
# Every third-party part's licence is in the list.
for section in libjpeg-turbo.md libpng.txt libtiff.md zlib "mingw-w64 runtime" "GCC runtime"; do
  grep -qF -- "---- $section ----" "$release/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt lacks the $section licence"
done
grep -q "Redistributions in binary form must reproduce" "$release/THIRD-PARTY.txt" && grep -qi "runtime library exception" "$release/THIRD-PARTY.txt" ||
  fail "THIRD-PARTY.txt lacks the runtime's licence texts"

# Registered from the unpacked folder, the module is listed with its path there.
wine_ "$release/fxhost.exe" register "$release/CircularRipple.dll" >"$work/register.log" 2>&1 ||
  fail "fxhost register failed: $(cat "$work/register.log")"
wine_ "$release/fxhost.exe" list >"$work/list.log" 2>&1 || fail "fxhost list failed"
windows_path=$(wine_ winepath -w "$release/CircularRipple.dll" 2>/dev/null | tr -d '\r')
grep -q 'Distortion>Circular Ripple' "$work/list.log" || fail "fxhost list lacks the effect: $(cat "$work/list.log")"
grep -qiF "$windows_path" "$work/list.log" || fail "fxhost list lacks the path $windows_path"

# The release renders the sample exactly as the build tree does.
wine_ "$BUILD_DIR/bin/make_sample.exe" "$work/sample.png" || fail "no sample picture"
wine_ "$release/fxhost.exe" apply --quiet --high-quality "$work/sample.png" "$work/release.png" ||
  fail "the release's fxhost apply failed"
wine_ "$BUILD_DIR/bin/fxhost.exe" apply --quiet --high-quality "$work/sample.png" "$work/tree.png" ||
  fail "the build tree's fxhost apply failed"
cmp -s "$work/release.png" "$work/tree.png" || fail "the release's render differs from the build tree's"

# Unregistered, the four values are gone.
wine_ "$release/fxhost.exe" unregister "$release/CircularRipple.dll" >"$work/unregister.log" 2>&1 ||
  fail "fxhost unregister failed: $(cat "$work/unregister.log")"
root='HKLM\Software\Tessaly\Canvasmith\10.0\fx\3.0'
if wine_ reg query "$root\\Effects\\Distortion" /v 'Distortion>Circular Ripple' >/dev/null 2>&1; then
  fail "the menu entry is still registered"
fi
for value in Catagory Name Path; do
  if wine_ reg query "$root\\Effect\\3" /v "$value" >/dev/null 2>&1; then
    fail "Effect\\3 still has $value"
  fi
done

# The release's module: nine exports, system imports and the frame library,
# the project's version, and the build tree's other resources unchanged.
dll=$release/CircularRipple.dll
exports=$(i686-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && NF==0 {t=0} t {print $NF}' | LC_ALL=C sort | paste -sd' ')
[ "$exports" = "DlgProc DllRegisterServer FXApplyEffect FXBeginEffect FXBeginParms FXEndEffect FXEndParms FXGetParms FXQuery" ] ||
  fail "the DLL exports '$exports'"
imports=$(i686-w64-mingw32-objdump -p "$dll" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | LC_ALL=C sort | paste -sd' ')
[ "$imports" = "ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL ORBFRM40.DLL USER32.DLL" ] ||
  fail "the DLL imports '$imports'"
i686-w64-mingw32-windres -i "$dll" -O rc >"$work/release.rc" 2>/dev/null || fail "no resources in the DLL"
grep -q "VALUE \"FileVersion\", \"$version\"" "$work/release.rc" || fail "the DLL's version is not $version"
section() { i686-w64-mingw32-objcopy -O binary --only-section=.rsrc "$1" "$2"; }
section "$dll" "$work/release.rsrc" && section "$BUILD_DIR/bin/CircularRipple.dll" "$work/tree.rsrc"
cmp -s "$work/release.rsrc" "$work/tree.rsrc" || fail "the DLL's resources differ from the build tree's"
[ "$(stat -c %s "$dll")" -lt "$(stat -c %s "$BUILD_DIR/bin/CircularRipple.dll")" ] ||
  fail "the release's DLL is not stripped"

# The kit's example host, from the unpacked kit alone.
if cmake -S "$sdk" -B "$work/example" -DCMAKE_TOOLCHAIN_FILE="$sdk/toolchain-i686-mingw.cmake" \
     -DCMAKE_BUILD_TYPE=Release >"$work/example.log" 2>&1 &&
   cmake --build "$work/example" >>"$work/example.log" 2>&1; then
  cp "$release/ORBFRM40.dll" "$work/example/"
  wine_ "$work/example/example_host.exe" "$dll" >"$work/example.out" 2>&1 ||
    fail "the example host failed: $(tail -3 "$work/example.out")"
  grep -q '^progress 0 of 48' "$work/example.out" || fail "the example host printed no progress"
  grep -qE '^done: [1-9][0-9]* of 3072 pixels changed' "$work/example.out" ||
    fail "the example host's effect changed nothing: $(tail -1 "$work/example.out")"
else
  fail "the kit's example host does not build: $(tail -5 "$work/example.log")"
fi

[ "$failures" -eq 0 ] && echo "the release and the kit work as unpacked"
[ "$failures" -eq 0 ]
