#!/usr/bin/env bash
# Times the harvest of a generated mailer log against `wc -l` on the same
# file, and reports the harvest's peak memory.
#
#   bench/harvest_throughput.sh [SIZE] [BUILD_DIR]
#
# SIZE is bytes with an optional K, M or G (default 10M); BUILD_DIR holds the
# lumatrak binary and bench/lumatrak_generate_log (default build/default).
# The log and the statistics files live in a temporary directory that is
# removed at the end, so a 1G run needs about 1.1 GB of free space there.
set -euo pipefail

size=${1:-10M}
build=${2:-build/default}
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "$build" = /* ]] || build="$root/$build"
lumatrak="$build/src/lumatrak"
generate="$build/bench/lumatrak_generate_log"
for program in "$lumatrak" "$generate" /usr/bin/time; do
  [[ -x "$program" ]] || { echo "missing $program (build the default preset first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generate" "$size" "$work/MQ.LOG"
bytes=$(stat -c %s "$work/MQ.LOG")

# Seconds of wall time that a command takes, read from /usr/bin/time.
elapsed() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt"
}

# Read the file once so that both timings start from the page cache.
wc -l "$work/MQ.LOG" >/dev/null
lines=$(wc -l < "$work/MQ.LOG")
read -r wc_seconds _ < <(elapsed wc -l "$work/MQ.LOG")
# The harvest of a fresh store, with the report off the screen.
read -r harvest_seconds harvest_kb < <(cd "$work" && elapsed "$lumatrak" -S-)
# A second run finds every day stored and only reads the dates.
read -r rerun_seconds rerun_kb < <(cd "$work" && elapsed "$lumatrak" -S-)

awk -v size="$size" -v bytes="$bytes" -v lines="$lines" -v wc="$wc_seconds" \
    -v h="$harvest_seconds" -v hkb="$harvest_kb" -v r="$rerun_seconds" -v rkb="$rerun_kb" '
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "n/a (wc -l under 10 ms)" }
  function rate(s) { return s > 0 ? sprintf("%.0f MB/s", bytes / s / 1e6) : "n/a" }
  BEGIN {
    printf "log:            %s (%d bytes, %d lines)\n", size, bytes, lines
    printf "wc -l:          %.2f s (%s)\n", wc, rate(wc)
    printf "harvest:        %.2f s (%s), ratio to wc -l %s, peak RSS %d KB\n", h, rate(h), ratio(h, wc), hkb
    printf "rerun (stored): %.2f s (%s), ratio to wc -l %s, peak RSS %d KB\n", r, rate(r), ratio(r, wc), rkb
  }'
ls -l "$work" | awk 'NR > 1 && $NF != "time.txt" { printf "  %-14s %12d bytes\n", $NF, $5 }'
