#!/usr/bin/env bash
# Times the report over a generated hub's store (ten years, 336 stored days a
# year, 1,000 systems a day out of 5,000) against `cat` of its day data files
# to /dev/null, and the CSV, the HTML page, the JSON document and the summary
# over the same range, and the Prometheus textfile of the whole store (the
# same years), against the text report.
#
#   bench/report_throughput.sh [BUILD_DIR] [RUNS] [YEARS]
#
# BUILD_DIR holds the lumatrak binary and bench/lumatrak_generate_store
# (default build/default); each timing is the best of RUNS runs (default 5),
# shown with the processor time of that run: the report merges a long range
# on two threads, so its time depends on a second core being free, which
# the line "two threads" measures with a busy loop. The store lives in a
# temporary directory that is removed at the end.
set -euo pipefail

build=${1:-build/default}
runs=${2:-5}
years=${3:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "$build" = /* ]] || build="$root/$build"
lumatrak="$build/src/lumatrak"
generate="$build/bench/lumatrak_generate_store"
for program in "$lumatrak" "$generate" /usr/bin/time; do
  [[ -x "$program" ]] || { echo "missing $program (build the default preset first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
records=$("$generate" "$work" "$years" | awk '{ print $1 }')
cd "$work"
first=1/1/90
last=12/31/$(((90 + years - 1) % 100))
data_bytes=$(cat LMTRK*.Dat | wc -c)

# Wall and processor microseconds of a command run in the store directory.
times_of() {
  local TIMEFORMAT='%6R %6U %6S' times
  times=$({ time "$@" >/dev/null 2>"$work/err.txt"; } 2>&1) ||
    { echo "$* failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v t="$times" 'BEGIN { split(t, f, " "); printf "%d %d", f[1] * 1e6, (f[2] + f[3]) * 1e6 }'
}

# Wall microseconds alone.
seconds_of() {
  local times
  times=$(times_of "$@") || exit 1
  printf "%s" "${times%% *}"
}

peak_kb() {
  /usr/bin/time -f %M -o "$work/rss.txt" "$@" >/dev/null
  cat "$work/rss.txt"
}

# The best of `runs` runs, the contenders taking turns so that none gets a
# quieter moment of the machine than the others.
declare -A best cpu
contenders=(cat text csv html json summary prometheus)
run_one() {
  case $1 in
    cat) times_of sh -c 'cat LMTRK*.Dat >/dev/null' ;;
    text) times_of "$lumatrak" -S- -Rreport.txt "$first" "$last" ;;
    csv) times_of "$lumatrak" -S- --csv=report.csv "$first" "$last" ;;
    html) times_of "$lumatrak" -S- --html=report.html "$first" "$last" ;;
    json) times_of "$lumatrak" -S- --json=report.json "$first" "$last" ;;
    summary) times_of "$lumatrak" -S- --summary=report.summary "$first" "$last" ;;
    # No dates: a run that harvests (no log here) and writes the store's feed.
    prometheus) times_of "$lumatrak" -S- --prometheus=report.prometheus ;;
  esac
}
# Two busy threads: 2.00 when both run at once, 1.00 when they take turns.
parallelism() {
  local TIMEFORMAT='%6R %6U %6S' times
  times=$({ time {
    for _ in 1 2; do awk 'BEGIN { for (i = 0; i < 3e6; i++) s += i }' & done
    wait
  }; } 2>&1)
  awk -v t="$times" 'BEGIN { split(t, f, " "); printf "%.2f", (f[2] + f[3]) / f[1] }'
}
# Read whole first: grep -q stops at its match, and a program still writing
# then dies of SIGPIPE, which pipefail would take for "not supported".
help=$("$lumatrak" --help)
supports() { [[ $help == *"--$1="* ]]; }
active=()
for c in "${contenders[@]}"; do
  if [[ $c != cat && $c != text ]] && ! supports "$c"; then continue; fi
  active+=("$c")
done
cat LMTRK*.Dat >/dev/null  # every timing starts from the page cache
for ((i = 0; i < runs; i++)); do
  for c in "${active[@]}"; do
    read -r us cpu_us <<<"$(run_one "$c")"
    if [[ -z "${best[$c]:-}" || $us -lt ${best[$c]} ]]; then
      best[$c]=$us
      cpu[$c]=$cpu_us
    fi
  done
done

printf "store:   %d years, %d records, %d bytes of day data, best of %d runs\n" \
  "$years" "$records" "$data_bytes" "$runs"
printf "two threads: %s processor seconds a second\n" "$(parallelism)"
printf "cat:     %.3f s\n" "$(awk -v u="${best[cat]}" 'BEGIN { print u / 1e6 }')"
awk -v u="${best[text]}" -v p="${cpu[text]}" -v c="${best[cat]}" \
  -v kb="$(peak_kb "$lumatrak" -S- -Rreport.txt "$first" "$last")" \
  'BEGIN { printf "report:  %.3f s (processor %.3f s), %.2f times cat, peak RSS %d KB\n", u / 1e6, p / 1e6, u / c, kb }'
# What writing a file of that size and forcing it to the disk costs at
# least, whatever makes its bytes.
write_floor() {
  for ((i = 0; i < runs; i++)); do
    seconds_of sh -c "cat $1 >copy.out && sync copy.out"; echo; done | sort -n | head -1
  rm -f copy.out
}
[[ -f report.csv ]] && floor=$(write_floor report.csv)
[[ -f report.json ]] && json_floor=$(write_floor report.json)
for c in csv html json summary; do
  [[ -n "${best[$c]:-}" ]] || { echo "$c:     not supported by this binary"; continue; }
  file=report.$c
  awk -v name="$c:" -v u="${best[$c]}" -v p="${cpu[$c]}" -v t="${best[text]}" \
    -v size="$(stat -c %s "$file")" -v kb="$(peak_kb "$lumatrak" -S- "--$c=$file" "$first" "$last")" \
    'BEGIN { printf "%-8s %.3f s (processor %.3f s), %.2f times the report, %d bytes, peak RSS %d KB\n", name, u / 1e6, p / 1e6, u / t, size, kb }'
done
if [[ -n "${best[prometheus]:-}" ]]; then
  awk -v u="${best[prometheus]}" -v p="${cpu[prometheus]}" -v t="${best[text]}" \
    -v size="$(stat -c %s report.prometheus)" \
    -v kb="$(peak_kb "$lumatrak" -S- --prometheus=report.prometheus)" \
    'BEGIN { printf "prometheus: %.3f s (processor %.3f s), %.2f times the report, %d bytes, peak RSS %d KB\n", u / 1e6, p / 1e6, u / t, size, kb }'
fi
if [[ -n "${floor:-}" ]]; then
  awk -v f="$floor" -v t="${best[text]}" -v c="${best[csv]}" \
    'BEGIN { printf "(writing the CSV'"'"'s bytes with cat and syncing them: %.3f s, %.2f times the report; the CSV takes %.2f times that)\n", f / 1e6, f / t, c / f }'
fi
if [[ -n "${json_floor:-}" ]]; then
  awk -v f="$json_floor" -v t="${best[text]}" -v c="${best[json]}" \
    'BEGIN { printf "(writing the JSON'"'"'s bytes with cat and syncing them: %.3f s, %.2f times the report; the JSON takes %.2f times that)\n", f / 1e6, f / t, c / f }'
fi
