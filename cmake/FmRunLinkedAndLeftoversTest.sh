#!/usr/bin/env bash
# scripts/run reached by a path that is not its real one, after what an
# earlier run left behind, and the words it ends with when stopped or
# refused, in a clone as cmake/FmRunTestSupport.sh makes it:
#  - a run succeeds through a link to the checkout, through a linked parent
#    folder, and by a relative path from inside the linked checkout;
#  - after a SIGKILL during the add of a run through a link, a linked parent
#    folder or (as root) a bind mount, the next run, through the same path
#    or another, stops the agent left behind, says so, and succeeds;
#  - an agent that alone holds the run's lock (as one an older copy of the
#    script started does) is stopped, and the run takes the lock;
#  - Ctrl-C during the build and as the agent starts ends in a sentence,
#    nothing left running;
#  - a font folder whose path holds a comma is refused in one sentence;
#  - as root, of two runs at once through the two paths of a bind mount,
#    the second is refused naming the first;
#  - a fontctl call that fails (in a function, a command substitution)
#    ends the run with its step's sentence, once, nothing left running;
#  - after a SIGKILL during the build, the next run is refused naming what
#    holds the lock (the killed run's build), not another run;
#  - as root: a run as another user after a root run, or after a run as a
#    uid no account has, is told whose files stop it (by name, or by uid)
#    and what to do, in one sentence.
#   FmRunLinkedAndLeftoversTest.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/cmake/FmRunTestSupport.sh"
work=$(cd "$(mktemp -d "${FM_TEST_TMP_BASE:-/tmp}/fm-run-linked.XXXXXX")" && pwd -P)
clone=$work/real/clone
bin=$clone/build/bin
home=$clone/build/run-home
lock=$clone/build/run.lock
# The clone's programs still running, known by what they run, whatever path
# started them.
clone_programs() {
  local pid exe
  for pid in $(pgrep -x Typewarden; pgrep -x Shapeforge; pgrep -x Limnograph); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    case "$exe" in "$work"/*) echo "$pid" ;; esac
  done | paste -sd' ' -
}
mounted=
cleanup() {
  local left
  left=$(clone_programs)
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  # Lazily: a killed program may still hold a file under it for a moment.
  [ -z "$mounted" ] || umount -l "$mounted" || return 0
  [ -n "${FM_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fm_run_clone "$clone"
ln -s real/clone "$work/checkout"
ln -s real "$work/parent"
said() { echo "status $1, output:"$'\n'"$(cat "$2")"; }

# The ways a checkout is reached through a link: run | folder it is run from.
ways=(
  "$work/checkout/scripts/run|$work"
  "$work/parent/clone/scripts/run|$work"
  "scripts/run|$work/checkout"
)
for way in "${ways[@]}"; do
  run=${way%|*} from=${way#*|}
  status=0
  (cd "$from" && timeout 180 "$run" "$fonts") >"$work/linked.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "scripts/run as $run from $from: $(said "$status" "$work/linked.out")"
  [ -z "$(clone_programs)" ] || fail "left running after scripts/run as $run from $from: $(clone_programs)"
done

# A SIGKILL during the add of a run leaves its agent; the next run stops it,
# whichever path each was started by: killed run | next run. As root, a
# bind mount of the checkout's parent is one more path to it.
kills=(
  "$work/checkout/scripts/run|$work/checkout/scripts/run"
  "$work/parent/clone/scripts/run|$work/parent/clone/scripts/run"
  "$work/parent/clone/scripts/run|$clone/scripts/run"
)
if [ "$(id -u)" -eq 0 ] && mkdir "$work/mounted" && mount --bind "$work/real" "$work/mounted" 2>/dev/null; then
  mounted=$work/mounted
  kills+=("$mounted/clone/scripts/run|$clone/scripts/run" "$clone/scripts/run|$mounted/clone/scripts/run")
else
  echo "no bind mount (needs root): a checkout reached through one is not tried"
fi
for kill in "${kills[@]}"; do
  killed=${kill%|*} next=${kill#*|}
  fm_run_hold -addFonts
  fm_run_signalled KILL "file:$work/held.log" "$work/killed.out" "$killed" "$fonts" >/dev/null ||
    fail "the run killed through $killed did not reach its add: $(cat "$work/killed.out")"
  left=$(clone_programs)
  [ -n "$left" ] || fail "the run killed through $killed left no agent: the case shows nothing"
  status=0
  timeout 180 "$next" "$fonts" >"$work/after-kill.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] && grep -q -F "stopping what an earlier run left running" "$work/after-kill.out" ||
    fail "the run through $next after one killed through $killed (left: $left): $(said "$status" "$work/after-kill.out")"
  [ -z "$(clone_programs)" ] ||
    fail "left running after the run through $next that followed one killed through $killed: $(clone_programs)"
done

# An agent in the run's home, up, that alone holds the locked lock.
in_run_home() {
  export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
  unset FONTCONFIG_PATH
  export FONTCONFIG_FILE="$source_dir/core-agent/test-support/base/sandbox-fonts.conf"
}
(
  in_run_home
  exec 9>"$lock"
  flock 9
  exec "$bin/Typewarden" -standalone >"$work/old-agent.out" 2>&1
) &
old=$!
for _ in $(seq 100); do
  (in_run_home && "$bin/fontctl" -standalone -handshake >/dev/null 2>&1) && break
  sleep 0.1
done
[ "$(readlink "/proc/$old/exe" 2>/dev/null)" = "$bin/Typewarden" ] && ! flock -n "$lock" true ||
  fail "no agent that holds the lock: $(cat "$work/old-agent.out")"
status=0
timeout 180 "$clone/scripts/run" "$fonts" >"$work/take-over.out" 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -q -F "stopping what an earlier run left running in $home (pids $old" "$work/take-over.out" ||
  fail "the run beside an agent that alone holds the lock: $(said "$status" "$work/take-over.out")"
wait "$old" 2>/dev/null || true
[ -z "$(clone_programs)" ] || fail "left running after the take-over: $(clone_programs)"

# Ctrl-C during the build and as the agent starts (held there: the build, or
# the first handshake with the agent just started): status, the sentence as
# the last line, nothing left running. What is held | the sentence.
moments=(
  "build|scripts/run: interrupted while building the programs\."
  "-handshake|scripts/run: interrupted while starting Typewarden; stopping its agent\."
)
for moment in "${moments[@]}"; do
  held=${moment%%|*} sentence=${moment#*|}
  if [ "$held" = build ]; then
    touch "$work/build.slow"
    : >"$work/builds.log"
    when=file:$work/builds.log
  else
    fm_run_hold "$held"
    when=file:$work/held.log
  fi
  status=$(fm_run_signalled INT "$when" "$work/interrupted.out" "$clone/scripts/run" "$fonts") ||
    fail "the run never came to its $held: $(cat "$work/interrupted.out")"
  [ "$status" -ne 0 ] && tail -n 1 "$work/interrupted.out" | grep -q -x -- "$sentence" ||
    fail "Ctrl-C at the $held did not end in its sentence: $(said "$status" "$work/interrupted.out")"
  [ -z "$(clone_programs)" ] || fail "left running after Ctrl-C at the $held: $(clone_programs)"
  rm -f "$work/build.slow"
done

# A folder fontctl cannot name: one sentence, no traceback, before the build.
mkdir "$work/my,fonts"
cp "$fonts/DejaVuSans.ttf" "$work/my,fonts/"
: >"$work/builds.log"
status=0
"$clone/scripts/run" "$work/my,fonts" >"$work/comma.out" 2>"$work/comma.err" || status=$?
[ "$status" -ne 0 ] && [ "$(wc -l <"$work/comma.err")" -eq 1 ] && grep -q -F "$work/my,fonts" "$work/comma.err" &&
  grep -q -F "comma" "$work/comma.err" && [ ! -s "$work/builds.log" ] ||
  fail "a folder with a comma: $(said "$status" "$work/comma.err")"

# Two runs at once through the two paths of a bind mount, the build slow:
# the second is refused naming the first run, found by the lock's file.
if [ -n "$mounted" ]; then
  fm_run_start_building "$work/first.out" "$mounted/clone/scripts/run" "$fonts"
  first=$building
  status=0
  "$clone/scripts/run" "$fonts" >"$work/second.out" 2>&1 || status=$?
  [ "$status" -ne 0 ] && grep -q -F "another scripts/run of this tree is running (pid $first holds" "$work/second.out" ||
    fail "a run beside one through a bind mount: $(said "$status" "$work/second.out")"
  rm -f "$work/build.slow"
  wait "$first" || fail "the first of two runs through a bind mount failed: $(cat "$work/first.out")"
fi

# A fontctl call that fails: the run ends with its step's sentence, said
# once, as the last line, and stops its agent. The word fontctl fails |
# the sentence (a pattern).
failing=(
  "-createWorkgroup|scripts/run: creating a library failed (status 3)\."
  "-activateFonts|scripts/run: activating faces [0-9,]* failed (status 3); see $home/activate\.xml\."
  "-shutdown|scripts/run: stopping Typewarden failed (status 3)\."
)
for case in "${failing[@]}"; do
  word=${case%%|*} sentence=${case#*|}
  echo "$word" >"$work/fontctl.fails"
  status=0
  timeout 180 "$clone/scripts/run" "$fonts" >"$work/fontctl-fails.out" 2>"$work/fontctl-fails.err" || status=$?
  [ "$status" -ne 0 ] && tail -n 1 "$work/fontctl-fails.err" | grep -q -x -- "$sentence" &&
    [ "$(grep -c '^scripts/run: ' "$work/fontctl-fails.err")" -eq 1 ] ||
    fail "fontctl failing $word did not end the run in its sentence: $(said "$status" "$work/fontctl-fails.err")"
  [ -z "$(clone_programs)" ] || fail "left running after fontctl failed $word: $(clone_programs)"
done
rm -f "$work/fontctl.fails"

# A SIGKILL during the build leaves the build running (held until the next
# run is refused), holding the lock: the next run names it by its outermost
# process, and no run.
touch "$work/build.slow"
: >"$work/builds.log"
fm_run_signalled KILL "file:$work/builds.log" "$work/killed-build.out" "$clone/scripts/run" "$fonts" >/dev/null ||
  fail "the killed run did not reach its build: $(cat "$work/killed-build.out")"
left_build=$(head -n 1 "$work/builds.log")
status=0
"$clone/scripts/run" "$fonts" >"$work/refused.out" 2>"$work/refused.err" || status=$?
rm -f "$work/build.slow"
[ "$status" -ne 0 ] && [ "$(wc -l <"$work/refused.err")" -eq 1 ] && grep -q -F "(pid $left_build)" "$work/refused.err" &&
  ! grep -q -F "another scripts/run" "$work/refused.err" ||
  fail "the run beside a killed run's build (pid $left_build): $(said "$status" "$work/refused.err")"
flock -w 60 "$lock" true || fail "the killed run's build never ended"

# A run as another user after a run as root, and after one as a uid no
# account has (a container's): the lock and the home are theirs. Owner |
# how the sentence names it.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  chmod 755 "$work" "$work/real"
  chown -R nobody "$clone"
  owners=("root|belongs to root, not to you (nobody)")
  if ! getent passwd 54321 >/dev/null; then
    owners+=("54321|belongs to uid 54321, which no account has, not to you (nobody)")
  fi
  for owner in "${owners[@]}"; do
    chown -R "${owner%%|*}" "$lock" "$home"
    status=0
    setpriv --reuid=nobody --regid="$(id -g nobody)" --init-groups env HOME=/nonexistent \
      "$work/checkout/scripts/run" "$fonts" >"$work/user.out" 2>"$work/user.err" || status=$?
    [ "$status" -ne 0 ] && [ "$(wc -l <"$work/user.err")" -eq 1 ] &&
      grep -q -F "${owner#*|}" "$work/user.err" && grep -q -F "chown -R nobody: $clone/build" "$work/user.err" ||
      fail "a run as nobody after a run as ${owner%%|*}: $(said "$status" "$work/user.err")"
  done
else
  echo "not root: the run as another user is not tried"
fi
echo "done: linked checkouts, leftovers and refusals end as they should"
