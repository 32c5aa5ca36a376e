#!/usr/bin/env bash
# Times the harvest of a generated mailer log against `wc -l` on the same
# file, and reports the harvest's peak memory.
#
#   bench/harvest_throughput.sh [SIZE] [BUILD_DIR] [RUNS] [FORMAT]
#
# SIZE is bytes with an optional K, M or G (default 10M); BUILD_DIR holds the
# lumatrak binary and bench/lumatrak_generate_log (default build/default);
# each timing is the best of RUNS runs (default 3); FORMAT is classic (the
# default) or binkd, the log the generator writes. The log and the
# statistics files live in a temporary directory that is removed at the
# end, so a 1G run needs about 1.2 GB of free space there.
set -euo pipefail

size=${1:-10M}
build=${2:-build/default}
runs=${3:-3}
format=${4:-classic}
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "$build" = /* ]] || build="$root/$build"
lumatrak="$build/src/lumatrak"
generate="$build/bench/lumatrak_generate_log"
for program in "$lumatrak" "$generate" /usr/bin/time; do
  [[ -x "$program" ]] || { echo "missing $program (build the default preset first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/store"
case "$format" in
  classic) name=MQ.LOG; generate_flags=() ;;
  binkd) name=binkd; generate_flags=(--binkd) ;;
  *) echo "unknown log format $format (classic or binkd)" >&2; exit 1 ;;
esac
log="$work/store/$name"

"$generate" "$size" "$log" 1 "${generate_flags[@]}"
bytes=$(stat -c %s "$log")

# Wall microseconds of a command run in the store directory. Bash's own
# timer adds no process: starting one costs milliseconds here.
seconds_of() {
  local TIMEFORMAT=%6R seconds
  seconds=$({ time "$@" >/dev/null 2>"$work/err.txt"; } 2>&1) ||
    { echo "$* failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v s="$seconds" 'BEGIN { printf "%d", s * 1e6 }'
}

# Peak resident memory in KB, from a run of its own.
peak_kb() {
  /usr/bin/time -f %M -o "$work/rss.txt" "$@" >/dev/null
  cat "$work/rss.txt"
}

# The best time of `runs` runs, each after `setup`.
best() {
  local setup=$1 best_us="" us
  shift
  for ((i = 0; i < runs; i++)); do
    $setup
    us=$(seconds_of "$@")
    if [[ -z "$best_us" || $us -lt $best_us ]]; then best_us=$us; fi
  done
  echo "$best_us"
}

fresh_store() { rm -f "$work"/store/LMTRK* "$work/store/FREQ.LST"; }
nothing() { :; }

cd "$work/store"
wc -l "$name" >/dev/null  # every timing starts from the page cache
lines=$(wc -l <"$name")
wc_us=$(best nothing wc -l "$name")
# A harvest into an empty store, the report kept off the screen.
harvest_us=$(best fresh_store "$lumatrak" -S- "-L$name")
fresh_store
harvest_kb=$(peak_kb "$lumatrak" -S- "-L$name")
# Every day stored already: the lines are only dated.
rerun_us=$(best nothing "$lumatrak" -S- "-L$name")
rerun_kb=$(peak_kb "$lumatrak" -S- "-L$name")

awk -v size="$size" -v format="$format" -v bytes="$bytes" -v lines="$lines" -v runs="$runs" -v wc="$wc_us" \
    -v h="$harvest_us" -v hkb="$harvest_kb" -v r="$rerun_us" -v rkb="$rerun_kb" '
  function rate(us) { return sprintf("%.0f MB/s", bytes / us) }
  BEGIN {
    printf "log:            %s %s (%d bytes, %d lines), best of %d runs\n", size, format, bytes, lines, runs
    printf "wc -l:          %.3f s (%s)\n", wc / 1e6, rate(wc)
    printf "harvest:        %.3f s (%s), %.2f times wc -l, peak RSS %d KB\n", h / 1e6, rate(h), h / wc, hkb
    printf "rerun (stored): %.3f s (%s), %.2f times wc -l, peak RSS %d KB\n", r / 1e6, rate(r), r / wc, rkb
  }'
ls -l | awk 'NR > 1 { n++; total += $5; if ($NF == "FREQ.LST") freq = $5 }
  END { printf "store:          %d files, %d bytes; FREQ.LST %d bytes\n", n - 1, total, freq }'
