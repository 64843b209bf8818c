#!/usr/bin/env bash
# Asks every program of the build a newcomer's first words, each run in a
# new home of its own (HOME, the XDG folders, TMPDIR, the current folder):
# --help and -h give the usage on stdout and status 0, an unknown word the
# usage on stderr and status 2, no word what the program does without one;
# and no run makes a file, in the home or beside the program; a helper
# that fails says why.
#   cmake/FmProgramWordsTest.sh <build/bin folder>
# The table below lists the programs the build installs (the GIMP plug-in
# only where GIMP's library was found); CTest runs this as
# FmPrograms.EachAnswersANewcomersFirstWords.
set -uo pipefail
bin=$(cd "${1:?usage: FmProgramWordsTest.sh <build/bin folder>}" && pwd)
plugins="$bin/PluginFiles/CorvantaPlugins.framework"
gimp="$bin/GIMPPlugins/CorvantaAutoActivationGIMP210"

# program path | words before the asked word | status with no word (- : not
# run, it opens a window) | its stream (out, err, or job: it does its job,
# which may make files).
programs=(
  "$bin/fontctl||2|err"
  "$bin/Typewarden||2|err"
  "$bin/Typewarden|-standalone|-|-"
  "$bin/TypewardenCacheBuilder||2|err"
  "$bin/Shapeforge||2|err"
  "$bin/Limnograph||2|err"
  "$bin/TressoryLumera||-|-"
  "$bin/Brisolan||2|err"
  "$bin/Tavenrue||0|job"
  "$bin/TressoryRelaunch||2|err"
  "$plugins/CorvantaPluginsUI||2|err"
  "$gimp/CorvantaAutoActivationGIMP210||2|err"
)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the program with the words in a new home; sets status, out, err and
# made (the files the run left in the home or beside the program).
run() {
  local program=$1
  shift
  local home
  home=$(mktemp -d)
  mkdir -p "$home/home" "$home/run" "$home/tmp" "$home/cwd"
  chmod 700 "$home/run"
  # A copy of its own, so that a file it writes beside itself (the agent's
  # test output) is seen, and no other test's run of it is disturbed.
  mkdir "$home/bin"
  cp "$program" "$home/bin/"
  program="$home/bin/$(basename "$program")"
  (cd "$home/cwd" && env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen HOME="$home/home" \
    XDG_DATA_HOME="$home/home/.local/share" XDG_CONFIG_HOME="$home/home/.config" \
    XDG_STATE_HOME="$home/home/.local/state" XDG_CACHE_HOME="$home/home/.cache" \
    XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
    timeout 20 "$program" "$@" </dev/null >"$home/out" 2>"$home/err")
  status=$?
  out=$(cat "$home/out")
  err=$(cat "$home/err")
  made=$(cd "$home" && find home run tmp cwd bin -mindepth 1 ! -path "$program" ! -path "bin/$(basename "$program")" |
    sort | tr '\n' ' ')
  rm -rf "$home"
}

# One row: the words, the status and the stream the answer must be on.
expect() {
  local name=$1 want_status=$2 stream=$3
  shift 3
  run "$@"
  shift
  local what="$name $*"
  [ "$status" = "$want_status" ] || fail "$what: status $status, not $want_status (stderr: ${err:0:200})"
  case $stream in
    out) [ -n "$out" ] && grep -q '^Usage: ' <<<"$out" || fail "$what: no usage on stdout"
         [ -z "$err" ] || fail "$what: stderr not empty: ${err:0:200}" ;;
    err) [ -n "$err" ] && grep -q '^Usage: ' <<<"$err" || fail "$what: no usage on stderr: ${err:0:200}"
         [ -z "$out" ] || fail "$what: stdout not empty: ${out:0:200}" ;;
    job) made= ;;
  esac
  [ -z "$made" ] || fail "$what: made $made"
  printf '%-70s %3s %s\n' "${what:0:70}" "$status" "$stream"
}

# A refused word is named as typed, dashes and all, and after a help word
# the word named is the one that follows it, not the help word.
expect_named() {
  local name=$1 word=$2
  shift 2
  expect "$name" 2 err "$@"
  grep -qF "'$word'" <<<"$err" || fail "$name ${*:2}: '$word' not named: ${err:0:200}"
  ! grep -qE "'(--help|-h)'" <<<"$err" || fail "$name ${*:2}: the help word named: ${err:0:200}"
}

for row in "${programs[@]}"; do
  IFS='|' read -r program before none_status none_stream <<<"$row"
  if [ ! -x "$program" ]; then
    [ "$program" = "$gimp/CorvantaAutoActivationGIMP210" ] && continue
    fail "$program is not built"
    continue
  fi
  words=()
  [ -n "$before" ] && words=("$before")
  name=$(basename "$program")
  expect "$name" 0 out "$program" "${words[@]}" --help
  expect "$name" 0 out "$program" "${words[@]}" -h
  expect "$name" 2 err "$program" "${words[@]}" --no-such-word
  expect "$name" 2 err "$program" "${words[@]}" -help-me
  expect_named "$name" -frobnicate "$program" "${words[@]}" -frobnicate
  expect_named "$name" frobnicate "$program" "${words[@]}" --help frobnicate
  expect_named "$name" -about "$program" "${words[@]}" -h -about
  [ "$none_status" != "-" ] && expect "$name" "$none_status" "$none_stream" "$program" "${words[@]}"
done
# A program that cannot do what it was asked says why, naming what it was given.
expect_said() {
  local name=$1 said=$2
  shift 2
  run "$@"
  local what="$name ${*:2}"
  [ "$status" = 1 ] || fail "$what: status $status, not 1 (stderr: ${err:0:200})"
  grep -qF "$said" <<<"$err" || fail "$what: not said: $said (stderr: ${err:0:200})"
  [ -z "$made" ] || fail "$what: made $made"
  printf '%-70s %3s %s\n' "${what:0:70}" "$status" said
}
expect_said TypewardenCacheBuilder \
  "could not rebuild the fontconfig cache of '/nonexistent': No such file or directory." \
  "$bin/TypewardenCacheBuilder" /nonexistent
expect_said TressoryRelaunch "cannot start '/nonexistent': No such file or directory." \
  "$bin/TressoryRelaunch" /nonexistent 1

# The agent's test-command words: a word that is no command, wherever it
# stands, is refused before the start makes a file.
expect Typewarden 2 err "$bin/Typewarden" -standalone -help
expect Typewarden 2 err "$bin/Typewarden" -standalone -version
expect Typewarden 2 err "$bin/Typewarden" -standalone -about -bogus

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "every program answers its first words"
