#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a chosen time.
#
#   fuzz/run_fuzzers.sh [SECONDS] [PARALLEL] [TARGET...]
#
# SECONDS per target (default 600), PARALLEL targets at a time (default 2),
# TARGETs by name (default all: address_list binkd_log gzip_log harvest parsers report
# settings).
# Each target grows its own corpus in build/fuzz/work/<name>, seeded from
# fuzz/corpus/<name>; a crashing input lands in build/fuzz/artifacts/<name>/,
# and belongs in fuzz/corpus/<name>/ once its fault is fixed, so that ctest
# replays it. The last lines give executions and coverage per target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
parallel=${2:-2}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(address_list binkd_log gzip_log harvest parsers report settings)
fi

cd "$root"
cmake --workflow --preset fuzz >/dev/null
build="$root/build/fuzz"

run_one() {
  local name=$1
  local work="$build/work/$name" artifacts="$build/artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$name" \
    >"$build/$name.log" 2>&1 || true
  local done_line runs
  done_line=$(grep -aE '^#[0-9]+[[:space:]]+DONE' "$build/$name.log" | tail -1 || true)
  runs=$(grep -aE '^stat::number_of_executed_units' "$build/$name.log" | awk '{print $2}' || true)
  if ls "$artifacts" | grep -q .; then
    echo "$name: FINDING in $artifacts ($(ls "$artifacts" | tr '\n' ' '))"
  else
    echo "$name: ${runs:-?} executions in ${seconds}s, no finding; ${done_line:-no summary}"
  fi
}

for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  run_one "$name" &
done
wait
