#!/usr/bin/env bash
# The installed tree as a user gets it: `cmake --install` into a temporary
# prefix, then the installed programs run from there in a home of their own
# (HOME and XDG folders, fontconfig's user set-up with them), with neither the
# build tree nor LD_LIBRARY_PATH:
#  - every installed program and library finds its libraries inside the
#    prefix, also once the prefix is moved (run paths relative to it), and the
#    SDK's resources lie beside the SDK library it loads;
#  - the installed agent starts, the installed fontctl reaches it, adds the
#    DejaVu fonts (analysed by the installed Shapeforge) and activates one
#    family, which fc-list then lists; the agent stops on request;
#  - the installed user unit starts the installed agent (and passes
#    systemd-analyze verify where systemd-analyze exists);
#  - install-user-unit copies an installed unit for the user and refuses one
#    whose agent is not installed;
#  - the install holds every file the build tree's programs use (the GUI's
#    resources with the plug-in catalogue and both plug-ins, the plug-in
#    interface and dialog bundles beside the agent, translations), and the
#    installed GUI's Plug-in Manager (its installer read through a probe
#    beside the installed program) lists both plug-ins with the hosts found
#    and installs them, the GIMP plug-in running from GIMP's folder;
#  - no process started from the prefix outlives the test;
#  - a prefix whose path the agent's unit cannot name is refused before
#    anything is installed there.
#   FmInstalledPrefixTest.sh <build folder> [cmake program]
set -euo pipefail
build=$(cd "$1" && pwd)
cmake=${2:-cmake}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fonts=/usr/share/fonts/truetype/dejavu
if [ ! -d "$fonts" ]; then
  echo "no $fonts (Debian package fonts-dejavu-core)"
  exit 77
fi

work=$(mktemp -d "${FM_TEST_TMP_BASE:-/tmp}/fm-installed.XXXXXX")
prefix=$work/prefix
agent_pid=

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# "pid program" of each process of this user whose program lies under $1.
programs_under() {
  local exe target
  for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    case $target in "$1"/*)
      exe=${exe#/proc/}
      echo "${exe%/exe} $target"
      ;;
    esac
  done
}

cleanup() {
  local status=$? left pid
  if [ -n "$agent_pid" ] && kill -0 "$agent_pid" 2>/dev/null; then
    kill -KILL "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
  fi
  left=$(programs_under "$work")
  if [ -n "$left" ]; then
    echo "FAIL: processes left behind: $left" >&2
    for pid in $(cut -d' ' -f1 <<<"$left"); do kill -KILL "$pid" 2>/dev/null || true; done
    status=1
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

export HOME=$work/home XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_STATE_HOME=$HOME/.local/state \
  XDG_CACHE_HOME=$HOME/.cache
unset XDG_CONFIG_DIRS XDG_DATA_DIRS LD_LIBRARY_PATH DBUS_SESSION_BUS_ADDRESS FONTCONFIG_PATH
export FONTCONFIG_FILE=$source_dir/core-agent/test-support/base/sandbox-fonts.conf
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
chmod 700 "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"

echo "== a prefix the agent's unit cannot name is refused before anything is installed"
quoted=$work/it\'s
if "$cmake" --install "$build" --prefix "$quoted" >"$work/refused.log" 2>&1; then
  fail "cmake --install took the prefix $quoted"
fi
grep -q "Install under another prefix" "$work/refused.log" || fail "the refusal does not say why: $(cat "$work/refused.log")"
[ ! -e "$quoted" ] || fail "the refused install left files:"$'\n'"$(find "$quoted" | head)"

echo "== cmake --install into $prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
for program in bin/fontctl libexec/corvanta/Typewarden libexec/corvanta/Shapeforge; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not installed"
done
unit=$prefix/lib/systemd/user/typewarden.service
[ -f "$unit" ] || fail "the user unit is not installed"

# Each program and library of an installed tree at $1: every library it needs
# is found, none in the build tree, and ours (those in $1/lib) inside $1.
check_links() {
  local tree=$1 file links lib resolved
  for file in "$tree"/bin/* "$tree"/libexec/corvanta/* "$tree"/lib/*.so* "$tree"/libexec/corvanta/*.framework/* \
    "$tree"/libexec/corvanta/PluginFiles/*.framework/* "$tree"/bin/TressoryLumera-resources/PluginFiles/*/*; do
    # Resources and bundle files lie beside the programs and libraries.
    [ -f "$file" ] && [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
    links=$(ldd "$file") || fail "ldd $file: $links"
    if grep -q "not found" <<<"$links"; then
      fail "$file: libraries not found:"$'\n'"$(grep "not found" <<<"$links")"
    fi
    if grep -qF "$build/" <<<"$links"; then
      fail "$file loads libraries from the build tree:"$'\n'"$links"
    fi
    for lib in "$tree"/lib/*.so*; do
      resolved=$(awk -v name="$(basename "$lib")" '$1 == name { print $3 }' <<<"$links")
      case $resolved in "" | "$tree"/*) ;; *) fail "$file takes $(basename "$lib") from $resolved" ;; esac
    done
  done
}
echo "== everything the build tree's programs use is installed"
# Every file of the build folder $1 has its installed counterpart in $2.
mirrored() {
  local from=$1 to=$2 rel
  [ -d "$from" ] || fail "the build has no $from"
  while IFS= read -r -d '' rel; do
    [ -e "$to/${rel#./}" ] || fail "${to#"$prefix"/}/${rel#./} is not installed (the build has $from/${rel#./})"
  done < <(cd "$from" && find . \( -type f -o -type l \) -print0)
}
mirrored "$build/bin/TressoryLumera-resources" "$prefix/bin/TressoryLumera-resources"
mirrored "$build/bin/PluginFiles" "$prefix/libexec/corvanta/PluginFiles"
mirrored "$build/bin/CorvantaPluginInterface.framework" "$prefix/libexec/corvanta/CorvantaPluginInterface.framework"
mirrored "$build/bin/translations" "$prefix/share/corvanta/translations"
mirrored "$build/bin/resources" "$prefix/share/corvanta/resources"
for program in bin/TressoryLumera bin/Brisolan bin/Tavenrue bin/TressoryRelaunch libexec/corvanta/Limnograph \
  libexec/corvanta/TypewardenCacheBuilder; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not installed"
done

echo "== libraries found inside the prefix, also when it moves"
check_links "$prefix"
cp -a "$prefix" "$work/moved"
check_links "$work/moved"
# The SDK looks for its resources beside the library file it was loaded from.
sdk=$(ldd "$prefix/bin/fontctl" | awk '$1 == "libCorvantaFontManagement.so" { print $3 }')
[ -n "$sdk" ] || fail "fontctl does not load libCorvantaFontManagement.so"
[ -f "$(dirname "$sdk")/corvanta-sdk-resources/ProtectedSystemFonts.plist" ] ||
  fail "no corvanta-sdk-resources/ProtectedSystemFonts.plist beside $sdk"

fontctl() { "$prefix/bin/fontctl" -standalone "$@"; }

echo "== the installed agent serves the installed fontctl"
"$prefix/libexec/corvanta/Typewarden" -standalone >"$work/agent.out" 2>&1 &
agent_pid=$!
for _ in $(seq 100); do
  fontctl -handshake >/dev/null 2>&1 && break
  kill -0 "$agent_pid" 2>/dev/null || fail "the agent ended: $(cat "$work/agent.out")"
  sleep 0.2
done
fontctl -handshake >"$work/handshake.out" 2>&1 || fail "no handshake: $(cat "$work/handshake.out")"

library=$(fontctl -createWorkgroup name=Fonts | sed -n 's/^WorkgroupId = //p')
[ -n "$library" ] || fail "createWorkgroup gave no library"
fontctl -addFonts "paths=$fonts" "targetWorkgroupID=$library" >"$work/add.out" 2>&1 ||
  fail "addFonts: $(cat "$work/add.out")"
grep -q '<str>success.ok</str>' "$work/add.out" || fail "addFonts: $(cat "$work/add.out")"

inLibrary="SELECT FontFace_id FROM FontFaceWorkgroup WHERE FontWorkgroup_id = $library"
ids=$(fontctl -sql query=true "sql=SELECT FontFace.id FROM FontFace JOIN FontFamily ON FontFamily.id = FontFace.family_id WHERE FontFace.id IN ($inLibrary) AND FontFamily.value = 'DejaVu Sans Mono' ORDER BY FontFace.id;" |
  sed -n 's/.*<column name="id">\([0-9]*\)<\/column>.*/\1/p' | paste -sd, -)
[ -n "$ids" ] || fail "no face of DejaVu Sans Mono in the library"
fontctl -activateFonts "ids=$ids" mode=temporary system-override=yes >"$work/activate.out" 2>&1 ||
  fail "activateFonts: $(cat "$work/activate.out")"
grep -q '<str>success.ok</str>' "$work/activate.out" || fail "activateFonts: $(cat "$work/activate.out")"
fc-list : file family | grep -F "$XDG_DATA_HOME/" | grep -q "DejaVu Sans Mono" ||
  fail "fc-list does not list the activated family:"$'\n'"$(fc-list : file family | grep -F "$HOME/")"

fontctl -shutdown >"$work/shutdown.out" 2>&1 || fail "shutdown: $(cat "$work/shutdown.out")"
for _ in $(seq 150); do
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$agent_pid" 2>/dev/null && fail "the agent did not stop after -shutdown"
wait "$agent_pid" || fail "the agent ended with status $?: $(cat "$work/agent.out")"
agent_pid=
left=$(programs_under "$prefix")
[ -z "$left" ] || fail "running after the agent stopped: $left"

echo "== the installed unit starts the installed agent"
grep -qxF "ExecStart=$prefix/libexec/corvanta/Typewarden -standalone" "$unit" ||
  fail "the unit does not start the installed agent:"$'\n'"$(cat "$unit")"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze --user verify "$unit" >"$work/verify.out" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.out")"
else
  echo "no systemd-analyze: the unit is not verified"
fi

echo "== install-user-unit"
user_unit=$XDG_CONFIG_HOME/systemd/user/typewarden.service
install_user_unit() { "$cmake" "-DUNIT_FILE=$1" -P "$source_dir/core-agent/font-core/cmake/InstallUserUnit.cmake"; }
install_user_unit "$unit" >"$work/user-unit.out" 2>&1 || fail "install-user-unit: $(cat "$work/user-unit.out")"
cmp -s "$unit" "$user_unit" || fail "the user's unit is not the installed one"
rm "$user_unit"
# A unit whose agent is gone, and no unit at all: refused, nothing written.
rm "$work/moved/libexec/corvanta/Typewarden"
sed "s|$prefix/|$work/moved/|" "$unit" >"$work/moved/lib/systemd/user/typewarden.service"
for refused in "$work/moved/lib/systemd/user/typewarden.service" "$work/none/typewarden.service"; do
  if install_user_unit "$refused" >"$work/user-unit.out" 2>&1; then
    fail "install-user-unit took $refused"
  fi
  grep -q "No installed agent" "$work/user-unit.out" || fail "install-user-unit: $(cat "$work/user-unit.out")"
  [ ! -e "$user_unit" ] || fail "install-user-unit wrote a unit for $refused"
done
# The build's own target takes the unit installed under the configured prefix.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if "$cmake" --build "$build" --target install-user-unit >"$work/target.out" 2>&1; then
  cmp -s "$configured/lib/systemd/user/typewarden.service" "$user_unit" ||
    fail "the install-user-unit target did not copy the unit installed under $configured"
else
  [ ! -e "$configured/lib/systemd/user/typewarden.service" ] ||
    fail "install-user-unit refused the unit installed under $configured: $(cat "$work/target.out")"
  grep -q "No installed agent" "$work/target.out" || fail "install-user-unit: $(cat "$work/target.out")"
  [ ! -e "$user_unit" ] || fail "the refused install-user-unit target wrote a unit"
fi
echo "== the installed Plug-in Manager lists and installs both plug-ins"
# GIMP runs its plug-in from its own folder: it finds cf-lite beside itself.
gimp_plugin=$prefix/bin/TressoryLumera-resources/PluginFiles/CorvantaAutoActivationGIMP210
if [ -d "$gimp_plugin" ]; then
  cp -a "$gimp_plugin" "$work/gimp-copy"
  links=$(ldd "$work/gimp-copy/CorvantaAutoActivationGIMP210") || fail "ldd of the copied GIMP plug-in: $links"
  grep -q "not found" <<<"$links" && fail "the copied GIMP plug-in misses libraries:"$'\n'"$links"
  grep -qF "$work/gimp-copy/libcf-lite.so" <<<"$links" || fail "the copied GIMP plug-in takes cf-lite from elsewhere:"$'\n'"$links"
fi
probe=$prefix/bin/TressoryLumeraCatalogueProbe
cp "$build/ui/app/TressoryLumeraCatalogueProbe" "$probe"
"$probe" >"$work/catalogue.out" 2>&1 || fail "the catalogue probe: $(cat "$work/catalogue.out")"
grep -qxF "resources $prefix/bin/TressoryLumera-resources" "$work/catalogue.out" ||
  fail "the installed program's resources are not the installed ones: $(cat "$work/catalogue.out")"
expected_hosts=(CorvantaFontManagementLO74:/usr/lib/libreoffice/program/soffice CorvantaAutoActivationGIMP210:/usr/bin/gimp-2.10)
hosts=0
for pair in "${expected_hosts[@]}"; do
  name=${pair%%:*} host=${pair#*:}
  [ -x "$host" ] || host=-
  [ "$host" = - ] || hosts=$((hosts + 1))
  grep -qxF "plugin $name host $host" "$work/catalogue.out" ||
    fail "the Plug-in Manager does not list $name for $host:"$'\n'"$(cat "$work/catalogue.out")"
done
if [ "$hosts" -gt 0 ]; then
  # unopkg refuses root: as root the user's side runs as nobody, in a home of its own.
  run_as=()
  if [ "$(id -u)" = 0 ]; then
    user_home=$work/user
    mkdir -p "$user_home"
    chown nobody "$user_home"
    chmod 755 "$work"
    run_as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --init-groups)
  else
    user_home=$HOME
  fi
  (
    export HOME=$user_home XDG_DATA_HOME=$user_home/.local/share XDG_CONFIG_HOME=$user_home/.config \
      XDG_STATE_HOME=$user_home/.local/state XDG_CACHE_HOME=$user_home/.cache TMPDIR=$user_home \
      XDG_RUNTIME_DIR=$user_home
    "${run_as[@]}" "$probe" install
  ) >"$work/install-plugins.out" 2>&1 || fail "installing the plug-ins: $(cat "$work/install-plugins.out")"
  for pair in "${expected_hosts[@]}"; do
    name=${pair%%:*} host=${pair#*:}
    [ -x "$host" ] || continue
    grep -qxF "installed $name yes" "$work/install-plugins.out" ||
      fail "$name is not installed:"$'\n'"$(cat "$work/install-plugins.out")"
  done
  if [ -x /usr/bin/gimp-2.10 ]; then
    installed_gimp=$user_home/.config/GIMP/2.10/plug-ins/CorvantaAutoActivationGIMP210/CorvantaAutoActivationGIMP210
    links=$(ldd "$installed_gimp") || fail "the GIMP plug-in is not in GIMP's folder: $links"
    grep -q "not found" <<<"$links" && fail "the installed GIMP plug-in misses libraries:"$'\n'"$links"
  fi
fi
rm "$probe"
echo "done"
