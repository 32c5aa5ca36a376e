#!/usr/bin/env bash
# Times the harvest of generated logs against `wc -l` on the same file: a
# fresh harvest into an empty store and a rerun over the stored log, each as
# a ratio to `wc -l`, and the peak memory of both, on the log and on its
# first 10 MB (the memory must not grow with the log).
#
#   bench/harvest_throughput.sh [SIZE] [BUILD_DIR] [RUNS] [LOG...]
#
# SIZE is bytes with an optional K, M or G (default 10M); BUILD_DIR holds the
# lumatrak binary and bench/lumatrak_generate_log (default build/default);
# RUNS is how many times each command is timed (default 5); each LOG is
# classic (the generator's realistic log), dense (a hub's log of mostly
# transfer lines, the system changing every two or three lines) or binkd
# (default: all three). `wc -l` and the harvest are run in turn and the
# medians compared, so that a machine busy with other work slows both alike.
# The logs and the statistics files live in a temporary directory that is
# removed at the end; a 1G run needs about 1.2 GB of free space there.
set -euo pipefail

size=${1:-10M}
build=${2:-build/default}
runs=${3:-5}
shift $(($# < 3 ? $# : 3))
logs=("$@")
((${#logs[@]})) || logs=(classic dense binkd)
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "$build" = /* ]] || build="$root/$build"
lumatrak="$build/src/lumatrak"
generate="$build/bench/lumatrak_generate_log"
for program in "$lumatrak" "$generate" /usr/bin/time; do
  [[ -x "$program" ]] || { echo "missing $program (build the default preset first)" >&2; exit 1; }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall and processor microseconds (user and system) of a command run in the
# current directory, as "wall cpu". Bash's own timer adds no process:
# starting one costs milliseconds here. The difference is mostly waiting
# for the disk: the harvest forces what it stores to it.
times_of() {
  local TIMEFORMAT='%6R %6U %6S' times
  times=$({ time "$@" >/dev/null 2>"$work/err.txt"; } 2>&1) ||
    { echo "$* failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v t="$times" 'BEGIN { split(t, f, " "); printf "%d %d\n", f[1] * 1e6, (f[2] + f[3]) * 1e6 }'
}

# Peak resident memory in KB, from a run of its own.
peak_kb() {
  /usr/bin/time -f %M -o "$work/rss.txt" "$@" >/dev/null
  cat "$work/rss.txt"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

fresh_store() { rm -f LMTRK* FREQ.LST; }

echo "build: $build ($build_type), $runs runs of each, medians"
for format in "${logs[@]}"; do
  case "$format" in
    classic) name=MQ.LOG; flags=() ;;
    dense) name=MQ.LOG; flags=(--dense) ;;
    binkd) name=binkd.log; flags=(--binkd) ;;
    *) echo "unknown log $format (classic, dense or binkd)" >&2; exit 1 ;;
  esac
  dir="$work/$format"
  mkdir -p "$dir/small"
  "$generate" "$size" "$dir/$name" 1 "${flags[@]}"
  head -c 10M "$dir/$name" >"$dir/small/$name"
  cd "$dir"
  bytes=$(stat -c %s "$name")
  lines=$(wc -l <"$name")  # and every timing starts from the page cache
  wc_us=() harvest_us=() harvest_cpu=() rerun_us=() rerun_cpu=()
  for ((i = 0; i < runs; i++)); do
    read -r wall cpu < <(times_of wc -l "$name")
    wc_us+=("$wall")
    fresh_store
    # The report is kept off the screen.
    read -r wall cpu < <(times_of "$lumatrak" -S- "-L$name")
    harvest_us+=("$wall") harvest_cpu+=("$cpu")
    read -r wall cpu < <(times_of wc -l "$name")
    wc_us+=("$wall")
    # Every day stored already.
    read -r wall cpu < <(times_of "$lumatrak" -S- "-L$name")
    rerun_us+=("$wall") rerun_cpu+=("$cpu")
  done
  store_bytes=$(cat LMTRK* | wc -c)
  requests=0
  [[ ! -f FREQ.LST ]] || requests=$(wc -l <FREQ.LST)
  fresh_store
  harvest_kb=$(peak_kb "$lumatrak" -S- "-L$name")
  rerun_kb=$(peak_kb "$lumatrak" -S- "-L$name")
  cd small
  small_harvest_kb=$(peak_kb "$lumatrak" -S- "-L$name")
  small_rerun_kb=$(peak_kb "$lumatrak" -S- "-L$name")
  cd "$work"
  rm -rf "$dir"

  awk -v size="$size" -v format="$format" -v bytes="$bytes" -v lines="$lines" \
      -v wc="$(median "${wc_us[@]}")" -v h="$(median "${harvest_us[@]}")" \
      -v r="$(median "${rerun_us[@]}")" -v hkb="$harvest_kb" -v rkb="$rerun_kb" \
      -v hc="$(median "${harvest_cpu[@]}")" -v rc="$(median "${rerun_cpu[@]}")" \
      -v shkb="$small_harvest_kb" -v srkb="$small_rerun_kb" \
      -v store="$store_bytes" -v requests="$requests" '
    function rate(us) { return sprintf("%.0f MB/s", bytes / us) }
    BEGIN {
      printf "%s log: %s (%d bytes, %d lines); store %d bytes, %d requests\n", format, size, bytes, lines, store, requests
      printf "  wc -l:          %.3f s (%s)\n", wc / 1e6, rate(wc)
      printf "  harvest:        %.3f s (%s), %.2f x wc -l; processor %.3f s; peak RSS %d KB (10 MB log: %d KB)\n", h / 1e6, rate(h), h / wc, hc / 1e6, hkb, shkb
      printf "  rerun (stored): %.3f s (%s), %.2f x wc -l; processor %.3f s; peak RSS %d KB (10 MB log: %d KB)\n", r / 1e6, rate(r), r / wc, rc / 1e6, rkb, srkb
    }'
done
