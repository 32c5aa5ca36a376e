#!/usr/bin/env bash
# Times the report over a generated hub's store (ten years, 336 stored days a
# year, 1,000 systems a day out of 5,000) against `cat` of its day data files
# to /dev/null, and the CSV and the HTML page over the same range against the
# text report.
#
#   bench/report_throughput.sh [BUILD_DIR] [RUNS] [YEARS]
#
# BUILD_DIR holds the lumatrak binary and bench/lumatrak_generate_store
# (default build/default); each timing is the best of RUNS runs (default 5).
# The store lives in a temporary directory that is removed at the end.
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

# Wall microseconds of a command run in the store directory.
seconds_of() {
  local TIMEFORMAT=%6R seconds
  seconds=$({ time "$@" >/dev/null 2>"$work/err.txt"; } 2>&1) ||
    { echo "$* failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v s="$seconds" 'BEGIN { printf "%d", s * 1e6 }'
}

peak_kb() {
  /usr/bin/time -f %M -o "$work/rss.txt" "$@" >/dev/null
  cat "$work/rss.txt"
}

# The best of `runs` runs, the contenders taking turns so that none gets a
# quieter moment of the machine than the others.
declare -A best
contenders=(cat text csv html)
run_one() {
  case $1 in
    cat) seconds_of sh -c 'cat LMTRK*.Dat >/dev/null' ;;
    text) seconds_of "$lumatrak" -S- -Rreport.txt "$first" "$last" ;;
    csv) seconds_of "$lumatrak" -S- --csv=report.csv "$first" "$last" ;;
    html) seconds_of "$lumatrak" -S- --html=report.html "$first" "$last" ;;
  esac
}
supports() { "$lumatrak" --help | grep -q -- "--$1="; }
active=()
for c in "${contenders[@]}"; do
  if [[ $c == csv || $c == html ]] && ! supports "$c"; then continue; fi
  active+=("$c")
done
cat LMTRK*.Dat >/dev/null  # every timing starts from the page cache
for ((i = 0; i < runs; i++)); do
  for c in "${active[@]}"; do
    us=$(run_one "$c")
    if [[ -z "${best[$c]:-}" || $us -lt ${best[$c]} ]]; then best[$c]=$us; fi
  done
done

printf "store:   %d years, %d records, %d bytes of day data, best of %d runs\n" \
  "$years" "$records" "$data_bytes" "$runs"
printf "cat:     %.3f s\n" "$(awk -v u="${best[cat]}" 'BEGIN { print u / 1e6 }')"
awk -v u="${best[text]}" -v c="${best[cat]}" -v kb="$(peak_kb "$lumatrak" -S- -Rreport.txt "$first" "$last")" \
  'BEGIN { printf "report:  %.3f s, %.2f times cat, peak RSS %d KB\n", u / 1e6, u / c, kb }'
if [[ -f report.csv ]]; then
  # What writing a file of the CSV's size and forcing it to the disk costs
  # at least, whatever makes its bytes.
  floor=$(for ((i = 0; i < runs; i++)); do
    seconds_of sh -c 'cat report.csv >copy.csv && sync copy.csv'; echo; done | sort -n | head -1)
  rm -f copy.csv
fi
for c in csv html; do
  [[ -n "${best[$c]:-}" ]] || { echo "$c:     not supported by this binary"; continue; }
  file=report.$c
  awk -v name="$c:" -v u="${best[$c]}" -v t="${best[text]}" -v size="$(stat -c %s "$file")" \
    -v kb="$(peak_kb "$lumatrak" -S- "--$c=$file" "$first" "$last")" \
    'BEGIN { printf "%-8s %.3f s, %.2f times the report, %d bytes, peak RSS %d KB\n", name, u / 1e6, u / t, size, kb }'
done
if [[ -n "${floor:-}" ]]; then
  awk -v f="$floor" -v t="${best[text]}" -v c="${best[csv]}" \
    'BEGIN { printf "(writing the CSV'"'"'s bytes with cat and syncing them: %.3f s, %.2f times the report; the CSV takes %.2f times that)\n", f / 1e6, f / t, c / f }'
fi
