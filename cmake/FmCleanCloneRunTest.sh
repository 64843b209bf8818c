#!/usr/bin/env bash
# scripts/run as on a fresh clone, without building anew (cmake/FmRunTestSupport.sh
# says how the clone is made). Then:
#  - the run succeeds;
#  - no log of its home holds an "[Error]" line (a helper the agent starts
#    and the run did not build leaves them there);
#  - the links of the fonts it activated lie in a folder the README's table
#    of files names for them;
#  - a run on a folder without fonts fails with one sentence naming it;
#  - Ctrl-C during the add ends the run with its sentence, its agent
#    stopped before the script ends;
#  - after a SIGKILL of the run during its add, the next run stops the
#    agent the killed one left, says so, and succeeds;
#  - of two runs started together, one builds and the other is refused
#    without building, naming the first run (not its build) by its pid.
#   FmCleanCloneRunTest.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/cmake/FmRunTestSupport.sh"
work=$(mktemp -d "${FM_TEST_TMP_BASE:-/tmp}/fm-clean-run.XXXXXX")
trap '[ -n "${FM_KEEP:-}" ] || rm -rf "$work"' EXIT
clone=$work/clone
fm_run_clone "$clone"

"$clone/scripts/run" "$fonts" >"$work/run.out" 2>&1 || fail "scripts/run failed:"$'\n'"$(cat "$work/run.out")"

# The agent draws the added fonts for its similar-font index in the
# background, with a helper, and the run may stop it before: the run's agent
# again, in the run's home, until a search of the first added font finds it
# drawn.
home=$clone/build/run-home
export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
unset FONTCONFIG_PATH
export FONTCONFIG_FILE="$source_dir/core-agent/test-support/base/sandbox-fonts.conf"
bin=$clone/build/bin
fontctl() { "$bin/fontctl" -standalone "$@"; }
library=$(sed -n 's/^library id //p' "$work/run.out")
font=$(awk '$1 ~ /^[0-9]+$/ { print $1; exit }' "$work/run.out")
[ -n "$library" ] && [ -n "$font" ] || fail "the run listed no library or font:"$'\n'"$(cat "$work/run.out")"
"$bin/Typewarden" -standalone >"$work/agent.out" 2>&1 &
agent=$!
trap 'kill "$agent" 2>/dev/null || true; [ -n "${FM_KEEP:-}" ] || rm -rf "$work"' EXIT
drawn=
for _ in $(seq 240); do
  if fontctl -kinseeker "fontID=$font" codepoints=Handgloves "workgroupID=$library" >"$work/search.out" 2>&1; then
    drawn=yes
    break
  fi
  grep -q -r -F "[Error]" "$home/state" && break
  sleep 0.5
done
fontctl -shutdown >/dev/null 2>&1 || true
wait "$agent" || true
errors=$(grep -r -F "[Error]" "$home/state" || true)
[ -z "$errors" ] || fail "the run's agent logged errors:"$'\n'"$errors"
[ -n "$drawn" ] || fail "the agent never drew font $font for its index: $(cat "$work/search.out")"

# The README's folders for the links, each a pattern: {a,b} either word,
# <name> one folder name.
data=$home/data
grep -q -F "$data/" "$work/run.out" || fail "the run listed no activated file:"$'\n'"$(cat "$work/run.out")"
python3 - "$source_dir/README.md" "$data" "$work/run.out" <<'EOF' || fail "the activated fonts' links lie elsewhere"
import re, sys
readme, data, run = sys.argv[1:]
row = next(line for line in open(readme, encoding="utf-8") if line.startswith("| the links of activated fonts |"))
folders = []
for path in re.findall(r"`(\$XDG_DATA_HOME/[^`]+)`", row):
    pattern = re.escape(path.replace("$XDG_DATA_HOME", data, 1))
    pattern = re.sub(r"\\\{([^}]*)\\\}", lambda m: "(" + m.group(1).replace(",", "|") + ")", pattern)
    folders.append(re.compile(re.sub(r"<[a-z]+>", "[^/]+", pattern) + "[^/]+:"))
links = [line for line in open(run, encoding="utf-8") if line.startswith(data + "/")]
outside = [line for line in links if not any(f.match(line) for f in folders)]
for line in outside:
    print("not in a folder README.md names for links:", line.rstrip())
sys.exit(1 if outside else 0)
EOF
# A folder without fonts: one sentence on stderr, naming the folder.
mkdir "$work/no-fonts"
if "$clone/scripts/run" "$work/no-fonts" >"$work/empty.out" 2>"$work/empty.err"; then
  fail "a run on a folder without fonts succeeded"
fi
[ "$(wc -l <"$work/empty.err")" -eq 1 ] && grep -q -F "$work/no-fonts holds no font" "$work/empty.err" ||
  fail "a run on a folder without fonts did not end with one sentence naming it:"$'\n'"$(cat "$work/empty.err")"

# Ctrl-C as a terminal sends it (to the run's whole process group, SIGINT
# at its default) once the add has started, its fontctl call held.
agent_left() { pgrep -f -x "$bin/Typewarden -standalone" || true; }
fm_run_hold -addFonts
status=$(fm_run_signalled INT "file:$work/held.log" "$work/interrupted.out" "$clone/scripts/run" "$fonts") ||
  fail "the interrupted run did not reach its add:"$'\n'"$(cat "$work/interrupted.out")"
[ "$status" -ne 0 ] && grep -q -F "scripts/run: interrupted while adding the fonts of" "$work/interrupted.out" &&
  [ -z "$(agent_left)" ] ||
  fail "Ctrl-C did not end the run with its agent stopped: status $status, agents left $(agent_left), output:"$'\n'"$(cat "$work/interrupted.out")"

# SIGKILL during the add leaves the run's agent (in a session of its own)
# running; the next run stops it and goes on.
fm_run_hold -addFonts
fm_run_signalled KILL "file:$work/held.log" "$work/killed.out" "$clone/scripts/run" "$fonts" >/dev/null ||
  fail "the killed run did not reach its add"
timeout 180 "$clone/scripts/run" "$fonts" >"$work/after-kill.out" 2>&1 ||
  fail "the run after a killed one failed:"$'\n'"$(cat "$work/after-kill.out")"
grep -q -F "stopping what an earlier run left running in $home" "$work/after-kill.out" ||
  fail "the run after a killed one did not say it stopped the agent left behind:"$'\n'"$(cat "$work/after-kill.out")"
[ -z "$(agent_left)" ] || fail "agents left after the run that followed a killed one: $(agent_left)"

# Two runs at once, the build slow: the second is refused while the first
# builds, and builds nothing.
fm_run_start_building "$work/first.out" "$clone/scripts/run" "$fonts"
first=$building
if "$clone/scripts/run" "$fonts" >"$work/second.out" 2>&1; then
  fail "a second run beside a building one succeeded"
fi
grep -q -F "another scripts/run of this tree is running (pid $first holds" "$work/second.out" ||
  fail "the second run was not refused in words:"$'\n'"$(cat "$work/second.out")"
rm -f "$work/build.slow"
wait "$first" || fail "the first of two runs failed:"$'\n'"$(cat "$work/first.out")"
[ "$(wc -l <"$work/builds.log")" -eq 1 ] || fail "two runs at once built $(wc -l <"$work/builds.log") times"
echo "done: no error logged, links where the README says, failures, Ctrl-C, a killed run and two runs at once end in words"
