#!/usr/bin/env bash
# The intake as a user meets it: `fontctl -addFonts` of a font folder into a
# fresh agent whose start-up has ended, from the command to its reply, each
# against its anchor at the same parallelism as the agent's analysis threads
# (2 by default):
# - into the vault, where each face of a collection becomes a file in a
#   folder of its own, synced before the commit: fontconfig's own reader
#   fc-query over the same files plus a plain batched durable write of the
#   bytes and file count the vault received;
# - in place, where nothing is copied: fc-query alone.
# On two corpora: the large one is every font file of the folder, the small
# one the same without the collections (links in the sandbox). The runs take
# turns in alternating order; each pair gives a ratio (intake time / anchor
# time: <= 1.0 means the intake keeps the anchor's pace), and the medians
# are printed.
#
# Usage: fontctl-intake-bench.sh [BUILD_BIN_FOLDER] [FONT_FOLDER]
#   BUILD_BIN_FOLDER  where Typewarden, fontctl and Shapeforge were built
#                     (default: build/bin of this checkout)
#   FONT_FOLDER       the corpus (default: /usr/share/fonts; see
#                     setup-bench-fonts.sh)
# RUNS (default 5) sets the number of pairs, PARALLEL the fc-query processes
# at a time (default 2, the agent's default analysis threads).
# Everything the agent writes stays in a sandbox of its own (HOME, XDG
# folders), removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../../../build/bin}
fonts=${2:-/usr/share/fonts}
runs=${RUNS:-5}
parallel=${PARALLEL:-2}
bin=$(cd "$bin" && pwd)
for tool in "$bin/Typewarden" "$bin/fontctl"; do
  [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 2; }
done
command -v fc-query >/dev/null || { echo "fc-query is missing" >&2; exit 2; }

files=$(mktemp)
sandbox=$(mktemp -d /tmp/fontctl-intake-XXXXXX)
agent=
cleanup() {
  [ -n "$agent" ] && kill "$agent" 2>/dev/null && wait "$agent" 2>/dev/null
  rm -rf "$sandbox" "$files"
}
trap cleanup EXIT

# The files the agent takes in (the intake benchmark's kinds): the large
# corpus, and the small one linked without the collections.
find "$fonts" -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' -o -name '*.t1' -o -name '*.pfb' \) \
  | sort >"$files"
count=$(wc -l <"$files")
[ "$count" -ge 100 ] || { echo "only $count font files in $fonts: run setup-bench-fonts.sh" >&2; exit 2; }
small=$sandbox/small
mkdir -p "$small"
n=0
while IFS= read -r file; do
  case $file in *.ttc) continue ;; esac
  n=$((n + 1))
  ln -s "$file" "$small/$n-$(basename "$file")"
done <"$files"
small_files=$sandbox/small-files
find "$small" -type l | sort >"$small_files"

now() { date +%s.%N; }

# How many log lines of the sandbox's agent contain $1.
agent_log_count() {
  local log="$sandbox/home/.local/state/corvanta/logs/Tressory Lumera Logs/Typewarden.log"
  local n=
  n=$(grep -c -F -- "$1" "$log" 2>/dev/null) || true
  echo "${n:-0}"
}

# The agent and the helpers it runs now.
agent_pids() { { echo "$agent"; pgrep -P "$agent" || true; } | sort -n | tr '\n' ' '; }

# Seconds of CPU the processes $@ have used (their command names hold no
# blanks, so the fields of stat count from the start).
cpu_of() {
  # A process that ended since it was listed has no stat left: what the
  # others give is summed.
  local pid stats=()
  for pid in "$@"; do stats+=("/proc/$pid/stat"); done
  { cat "${stats[@]}" 2>/dev/null || true; } | awk '{ t += $14 + $15 } END { print t / 100 }'
}

# A user adds fonts into a running agent: the timing starts once the fresh
# agent's start-up sequence has ended, its refresh of the system fonts (which
# takes the system's font files in) has ended, and the agent and its helpers
# have gone quiet (the similar-font index of those faces drawn).
wait_for_startup() {
  local t0
  t0=$(now)
  while :; do
    if [ "$(agent_log_count 'Completed task: startupactivationtask')" -ge 1 ] &&
      [ "$(agent_log_count 'Completed task: refreshfontstask')" -ge 1 ] &&
      [ "$(agent_log_count 'Executing task handler, id=refreshfontstask')" -eq \
        "$(agent_log_count 'Completed task: refreshfontstask')" ]; then
      local pids before after
      pids=$(agent_pids)
      # shellcheck disable=SC2086
      before=$(cpu_of $pids)
      sleep 0.5
      # shellcheck disable=SC2086
      after=$(cpu_of $pids)
      # Quiet: the same processes, under 5% of a core over the half second.
      if [ "$pids" = "$(agent_pids)" ] && [ "$(echo "$after - $before < 0.025" | bc -l)" -eq 1 ]; then
        return 0
      fi
    else
      sleep 0.1
    fi
    if [ "$(echo "$(now) - $t0 > 300" | bc -l)" -eq 1 ]; then
      echo "the agent's start-up did not end within 300 s" >&2
      exit 1
    fi
  done
}

# A fresh home and runtime folder, the agent started in it and its start-up
# ended, one library made.
start_agent() {
  rm -rf "$sandbox/home" "$sandbox/run"
  mkdir -p "$sandbox/home/.config/corvanta" "$sandbox/home/.local/share" "$sandbox/home/.local/state" \
    "$sandbox/home/.cache" "$sandbox/run"
  chmod 700 "$sandbox/run"
  # The task manager's lines show when start-up has ended.
  printf 'diagnostics.logging-level.TaskManager = Info\n' \
    >"$sandbox/home/.config/corvanta/com.corvanta.TressoryLumera.conf"
  export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/home/.config XDG_DATA_HOME=$sandbox/home/.local/share \
    XDG_STATE_HOME=$sandbox/home/.local/state XDG_CACHE_HOME=$sandbox/home/.cache XDG_RUNTIME_DIR=$sandbox/run
  unset XDG_CONFIG_DIRS XDG_DATA_DIRS FONTCONFIG_PATH
  export FONTCONFIG_FILE=$here/../../../test-support/base/sandbox-fonts.conf
  "$bin/Typewarden" -standalone >/dev/null 2>&1 &
  agent=$!
  local reply=
  for _ in $(seq 200); do
    if reply=$("$bin/fontctl" -createWorkgroup "name=Bench" 2>/dev/null); then
      library=$(printf '%s\n' "$reply" | sed -n 's/^WorkgroupId = \([0-9]*\)$/\1/p')
      if [ -n "$library" ]; then
        wait_for_startup
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "the agent did not start" >&2
  exit 1
}

stop_agent() {
  "$bin/fontctl" -shutdown >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    kill -0 "$agent" 2>/dev/null || break
    sleep 0.1
  done
  kill "$agent" 2>/dev/null || true
  wait "$agent" 2>/dev/null || true
  agent=
}

# Seconds of a plain batched durable write of files of the sizes listed in
# $1 (one a line), each in a folder of its own: all written, then all synced,
# eight syncs waited for at once so that the journal gathers them.
durable_write() {
  local target=$sandbox/durable
  rm -rf "$target"
  mkdir -p "$target"
  local t0 t1
  t0=$(now)
  # One process writes them all: a process per file would cost more than its write.
  perl -e 'my ($target, $i) = (shift, 0);
    while (my $size = <STDIN>) {
      $i++; mkdir "$target/$i" or die; open(my $f, ">", "$target/$i/face") or die;
      print $f "\0" x $size or die; close($f) or die;
    }' "$target" <"$1"
  find "$target" -mindepth 1 -print0 | xargs -0 -P 8 -n 16 sync -d
  sync -d "$target"
  t1=$(now)
  rm -rf "$target"
  echo "$t1 - $t0" | bc -l
}

# Seconds of fontctl -addFonts of folder $1 at location $2 into a fresh agent.
time_intake() {
  start_agent
  local t0 t1 out
  t0=$(now)
  out=$("$bin/fontctl" -addFonts "paths=$1" "targetWorkgroupID=$library" "location=$2" 2>&1) || {
    echo "fontctl -addFonts failed:" >&2
    printf '%s\n' "$out" | tail -5 >&2
    exit 1
  }
  t1=$(now)
  # The bytes and files the vault received, for the write anchor.
  find "$sandbox/home" -type f \( -iname '*.ttf' -o -iname '*.otf' -o -iname '*.ttc' -o -iname '*.t1' -o \
    -iname '*.pfb' -o -iname '*.pfm' -o -iname '*.afm' \) -printf '%s\n' >"$sandbox/vault-sizes"
  stop_agent
  echo "$t1 - $t0" | bc -l
}

# Seconds of fc-query over the files listed in $1, $parallel at a time.
time_fc_query() {
  local t0 t1
  t0=$(now)
  xargs -a "$1" -d '\n' -P "$parallel" -n 1 fc-query -f '%{postscriptname}\n' >/dev/null 2>&1 || true
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "corpora: large $count files in $fonts, small $(wc -l <"$small_files") without collections;" \
  "fc-query x$parallel; $runs pairs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for corpus in small large; do
  if [ "$corpus" = small ]; then folder=$small list=$small_files; else folder=$fonts list=$files; fi
  vault_ratios=()
  place_ratios=()
  for run in $(seq "$runs"); do
    # Alternating order, so that a slower spell of the host falls on both sides.
    if [ $((run % 2)) -eq 1 ]; then
      vault=$(time_intake "$folder" vault)
      write=$(durable_write "$sandbox/vault-sizes")
      fc=$(time_fc_query "$list")
      place=$(time_intake "$folder" leftinplace)
    else
      fc=$(time_fc_query "$list")
      place=$(time_intake "$folder" leftinplace)
      vault=$(time_intake "$folder" vault)
      write=$(durable_write "$sandbox/vault-sizes")
    fi
    vault_ratio=$(echo "$vault / ($fc + $write)" | bc -l)
    place_ratio=$(echo "$place / $fc" | bc -l)
    vault_ratios+=("$vault_ratio")
    place_ratios+=("$place_ratio")
    printf '%s pair %d: vault %.3f s against fc-query x%d %.3f s + durable write %.3f s (%.3f);' "$corpus" "$run" \
      "$vault" "$parallel" "$fc" "$write" "$vault_ratio"
    printf ' in place %.3f s against fc-query (%.3f)\n' "$place" "$place_ratio"
  done
  printf '%s median: vault / (fc-query + durable write) %.3f, in place / fc-query %.3f\n' "$corpus" \
    "$(median "${vault_ratios[@]}")" "$(median "${place_ratios[@]}")"
done
