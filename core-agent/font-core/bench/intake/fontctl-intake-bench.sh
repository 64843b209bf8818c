#!/usr/bin/env bash
# The intake as a user meets it: `fontctl -addFonts` of a font folder into the
# vault of a fresh agent, from the command to its reply, against fontconfig's
# own reader fc-query over the same files with as many at a time as the
# agent's analysis threads (2 by default). The two run in turn; each pair
# gives a ratio (fc-query's time over fontctl's: >= 1.0 means the intake keeps
# fontconfig's pace), and the medians are printed.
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

# The files the agent takes in (the intake benchmark's kinds).
find "$fonts" -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' -o -name '*.t1' -o -name '*.pfb' \) \
  | sort >"$files"
count=$(wc -l <"$files")
[ "$count" -ge 100 ] || { echo "only $count font files in $fonts: run setup-bench-fonts.sh" >&2; exit 2; }

now() { date +%s.%N; }

# A fresh home and runtime folder, the agent started in it, one library made.
start_agent() {
  rm -rf "$sandbox/home" "$sandbox/run"
  mkdir -p "$sandbox/home/.config" "$sandbox/home/.local/share" "$sandbox/home/.local/state" \
    "$sandbox/home/.cache" "$sandbox/run"
  chmod 700 "$sandbox/run"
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
      [ -n "$library" ] && return 0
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

echo "corpus: $count files in $fonts; fc-query x$parallel; $runs pairs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
intake_times=()
fc_times=()
ratios=()
for run in $(seq "$runs"); do
  start_agent
  t0=$(now)
  out=$("$bin/fontctl" -addFonts "paths=$fonts" "targetWorkgroupID=$library" "location=vault" 2>&1) || {
    echo "fontctl -addFonts failed:" >&2
    printf '%s\n' "$out" | tail -5 >&2
    exit 1
  }
  t1=$(now)
  stop_agent
  t2=$(now)
  xargs -a "$files" -d '\n' -P "$parallel" -n 1 fc-query -f '%{postscriptname}\n' >/dev/null 2>&1 || true
  t3=$(now)
  intake=$(echo "$t1 - $t0" | bc -l)
  anchor=$(echo "$t3 - $t2" | bc -l)
  ratio=$(echo "$anchor / $intake" | bc -l)
  intake_times+=("$intake")
  fc_times+=("$anchor")
  ratios+=("$ratio")
  printf 'pair %d: fontctl -addFonts %.3f s, fc-query x%d %.3f s, ratio %.3f\n' "$run" "$intake" "$parallel" "$anchor" \
    "$ratio"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'median: fontctl -addFonts %.3f s, fc-query x%d %.3f s, ratio (fc-query / fontctl) %.3f\n' \
  "$(median "${intake_times[@]}")" "$parallel" "$(median "${fc_times[@]}")" "$(median "${ratios[@]}")"
