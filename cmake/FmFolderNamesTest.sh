#!/usr/bin/env bash
# A copy of the checkout in a folder named as users name folders, with '&',
# brackets, parentheses and blanks ("R&D [old] (old)"): it configures, the
# targets whose build steps run commands on its paths build (the SDK's
# resources, the helper copied beside its tests, the bundles' Info.plist),
# the globs find the sources, and the built fontctl runs. Then a copy whose
# folder, or build folder, holds a character no tool of the build takes is
# refused at configure, before anything is made, naming the character.
#   cmake/FmFolderNamesTest.sh <cmake program>
set -uo pipefail
cmake=${1:?usage: FmFolderNamesTest.sh <cmake program>}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${FM_TEST_TMP_BASE:-/tmp}/fm-folder-names.XXXXXX")
trap '[ -n "${FM_KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The checkout's files as a clone has them: no build folder, no links to it.
copy=$work/'R&D [old] (old)'/src
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  tar -C "$source_dir" --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C "$copy"
fi

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
configure() {
  "$cmake" -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFM_WERROR=ON "${launcher[@]}" >"$work/configure.log" 2>&1
}

if ! configure "$copy" "$copy/build"; then
  fail "configure in '$copy' failed: $(grep -m1 -A4 'CMake Error' "$work/configure.log")"
else
  # Paths relative to the copy, so that the compiler cache of the checkout serves.
  if ! CCACHE_BASEDIR="$copy" CCACHE_NOHASHDIR=1 "$cmake" --build "$copy/build" -j "${FM_JOBS:-4}" --target \
      CorvantaFontManagement fake_limnograph CorvantaPluginInterface CorvantaTestHostAdapter \
      TressoryLumeraAppResources fontctl >"$work/build.log" 2>&1; then
    fail "the build in '$copy' failed: $(grep -m1 -A6 'FAILED' "$work/build.log")"
  fi
  for made in core-agent/font-sdk/corvanta-sdk-resources/ProtectedSystemFonts.plist core-agent/font-sdk/Limnograph \
      bin/CorvantaPluginInterface.framework/Info.plist bin/TressoryLumera-resources/web; do
    [ -e "$copy/build/$made" ] || fail "the build in '$copy' did not make $made"
  done
  version=$("$copy/build/bin/fontctl" -version 2>&1) || fail "the fontctl built in '$copy' does not run: $version"
fi

# A character no tool takes, in the checkout's folder and in the build folder.
refused() {
  local what=$1 character=$2 checkout=$3 build=$4
  if configure "$checkout" "$build"; then
    fail "a $what with '$character' was not refused"
  elif ! grep -qF "The $what " "$work/configure.log" || ! grep -qF "holds '$character'" "$work/configure.log"; then
    fail "the refusal of a $what with '$character' does not name it: $(grep -m1 -A4 'CMake Error' "$work/configure.log")"
  elif [ -e "$build/CMakeFiles/CMakeOutput.log" ]; then
    fail "the refusal of a $what with '$character' came after the configure began"
  fi
  rm -rf "$build"
}
named=$(dirname "$copy")
for character in ',' ':' '$' '<' '>' '#' '|' '"' ';'; do
  mv "$named" "$work/a${character}b"
  refused "checkout folder" "$character" "$work/a${character}b/src" "$work/refused-build"
  mv "$work/a${character}b" "$named"
done
refused "build folder" ',' "$copy" "$work/build,2"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the build takes folders named with '&', brackets, parentheses and blanks, and refuses the others in words"
