# shellcheck shell=bash
# Sourced by the tests of scripts/run, with build (the built tree) and
# source_dir set: the fonts they add (skipped without them), fail, and the
# helpers below.
fonts=/usr/share/fonts/truetype/dejavu
if [ ! -d "$fonts" ]; then
  echo "no $fonts (Debian package fonts-dejavu-core)"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# fm_run_clone <folder> makes a copy of the checkout's scripts/run whose
# scripts/build gives each target it names, as a fresh clone's build would,
# that target's program and the files in bin/ that ninja builds for it, from
# the built tree, and nothing else.
# The programs keep the built tree's run paths, so they load its libraries.
# Each name is taken as ninja takes it: the files its phony rule stands for
# and everything they are built from.
# Each build leaves a line in $work/builds.log; with $work/build.slow present
# it lasts until that file goes (a minute at most), as a long build does, so
# that a test acts on the run while it builds whatever the machine's load;
# with $work/fontctl.fails holding a command word (-shutdown), the fontctl it
# gives fails that command with status 3 and a line on stderr; with a word
# in $work/fontctl.holds (fm_run_hold), it holds that command's next call.
# Needs work set.
fm_run_clone() {
  local clone=$1
  mkdir -p "$clone/scripts" "$clone/build/bin" "$clone/core-agent/test-support/base"
  cp "$source_dir/scripts/run" "$clone/scripts/"
  cp "$source_dir/core-agent/test-support/base/sandbox-fonts.conf" "$clone/core-agent/test-support/base/"
  cat >"$clone/scripts/build" <<BUILD
#!/usr/bin/env bash
set -euo pipefail
echo "\$\$" >>"$work/builds.log"
held=0
while [ -e "$work/build.slow" ] && [ "\$held" -lt 1200 ]; do
  sleep 0.05
  held=\$((held + 1))
done
cd "$build"
for file in \$( (for t in "\$@"; do ninja -t query "\$t" | sed -n '/^  input:/,/^  outputs:/s/^    //p'; done
                  ninja -t inputs "\$@") | grep '^bin/' | sort -u); do
  mkdir -p "$clone/build/\$(dirname "\$file")"
  cp -a --remove-destination "\$file" "$clone/build/\$file"
done
if [ -s "$work/fontctl.fails" ] || [ -s "$work/fontctl.holds" ]; then
  mv "$clone/build/bin/fontctl" "$clone/build/bin/fontctl.real"
  cat >"$clone/build/bin/fontctl" <<'FONTCTL'
#!/bin/sh
# An empty file names no word: "//" is none.
fails=\$(cat "$work/fontctl.fails" 2>/dev/null)
case " \$* " in
  *" \${fails:-//} "*) echo "fontctl: refused for the test" >&2; exit 3 ;;
esac
holds=\$(cat "$work/fontctl.holds" 2>/dev/null)
case " \$* " in
  *" \${holds:-//} "*)
    # Once: the call stays until the run that made it is gone (the test's
    # signal), then ends without running; a minute at most.
    rm -f "$work/fontctl.holds"
    echo "\$\$" >>"$work/held.log"
    n=0
    while kill -0 "\$PPID" 2>/dev/null && [ "\$n" -lt 1200 ]; do
      sleep 0.05
      n=\$((n + 1))
    done
    kill -0 "\$PPID" 2>/dev/null || exit 1 ;;
esac
exec "\$0.real" "\$@"
FONTCTL
  chmod +x "$clone/build/bin/fontctl"
fi
BUILD
  chmod +x "$clone/scripts/build"
}

# fm_run_hold <word>: the next run's fontctl holds the next call of that
# command word (see fm_run_clone), which then writes its pid to
# $work/held.log, emptied here: "file:$work/held.log" is the moment for
# fm_run_signalled. Needs work set.
fm_run_hold() {
  : >"$work/held.log"
  echo "$1" >"$work/fontctl.holds"
}

# fm_run_start_building <output> <run> [arguments]: starts the run in the
# background, its build slow (see fm_run_clone; the caller removes
# $work/build.slow to let it go on), its output into <output>, and returns
# once its build has begun; building holds its pid. Needs work set.
fm_run_start_building() {
  local output=$1
  shift
  : >"$work/builds.log"
  touch "$work/build.slow"
  "$@" >"$output" 2>&1 &
  building=$!
  for _ in $(seq 600); do
    [ ! -s "$work/builds.log" ] || return 0
    sleep 0.05
  done
  fail "the run never began its build: $(cat "$output")"
}

# fm_run_signalled <signal> <when> <output> <run> [arguments]: starts the run
# in a process group of its own, its output into <output>, and once <when>
# holds (a line of its output holds the text, or with "file:<path>", that
# file is not empty) sends it <signal>: INT to the whole group, as a
# terminal's Ctrl-C does, any other (KILL, TERM) to the script alone. Prints
# the run's status; fails when <when> never held.
fm_run_signalled() {
  python3 - "$@" <<'PY'
import os, signal, subprocess, sys, time
name, when, output, *run = sys.argv[1:]
def held():
    if when.startswith("file:"):
        return os.path.exists(when[5:]) and os.path.getsize(when[5:]) > 0
    with open(output, errors="replace") as text:
        return when in text.read()
def own_group():
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    os.setpgid(0, 0)
with open(output, "w") as sink:
    p = subprocess.Popen(run, stdout=sink, stderr=subprocess.STDOUT, preexec_fn=own_group)
    deadline = time.monotonic() + 120
    while not held() and p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    reached = held()
    if name == "INT":
        os.killpg(p.pid, signal.SIGINT)
    else:
        p.send_signal(getattr(signal, "SIG" + name))
    status = p.wait()
print(status)
sys.exit(0 if reached else 1)
PY
}
