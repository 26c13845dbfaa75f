#!/usr/bin/env bash
# Time and peak memory of korvane-batch interlace on the prints larger than memory of
# bigprint_bench.cpp (the 580-megapixel wall print, the 1.08-gigapixel tall one), from PNG
# views written once to VIEWS_DIR (2.2 GB). Prints go to the same folder and are removed
# after each run. Each job runs RUNS times (default 3); printed are the medians of wall
# time, CPU time (user + system) and peak memory, the output megapixels per wall second,
# and the machine's load. --wall-only leaves out the tall print (3.2 GB of TIFF). Run from
# the repository after ./dev build:
#   bench/bigprint_memory.sh [--runs N] [--wall-only] [VIEWS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
runs=3
tall_too=1
views=${TMPDIR:-/tmp}/korvane-bigprint-views
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --wall-only) tall_too=0; shift ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "bigprint_memory: unknown option $1" >&2; exit 2 ;;
    *) views=$1; shift ;;
  esac
done
[ -x /usr/bin/time ] || { echo "bigprint_memory: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target bigprint_bench korvane-batch >/dev/null
[ -f "$views/tall/view24.png" ] || KORVANE_BENCH_WRITE_VIEWS="$views" "$BUILD_DIR/bench/bigprint_bench"

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

run() {  # name, then the interlace arguments
  local name=$1
  shift
  : >"$views/runs.txt"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M %U %S" -o "$views/time.txt" "$BUILD_DIR/bin/korvane-batch" interlace "$@" \
      >"$views/figures.txt"
    awk '{print $1, $2, $3 + $4}' "$views/time.txt" >>"$views/runs.txt"
    rm -f "$views"/print.*
  done
  local wall peak cpu megapixels
  # The figures line: "..., print W x H pixels (...)".
  megapixels=$(sed -n 's/.*print \([0-9]*\) x \([0-9]*\) pixels.*/\1 \2/p' "$views/figures.txt" | awk '{print $1 * $2 / 1e6}')
  wall=$(cut -d' ' -f1 "$views/runs.txt" | median)
  peak=$(cut -d' ' -f2 "$views/runs.txt" | median)
  cpu=$(cut -d' ' -f3 "$views/runs.txt" | median)
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v p="$peak" -v mp="$megapixels" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-18s %7.2f s wall %7.2f s cpu %7.0f MB peak %6.1f Mpx/s (%.0f Mpx)  load %s\n", n, w, c, p / 1024, mp / w, mp, l }'
}
echo "median of $runs runs each, $(nproc) cores"
wall=(--hppi 2400 --lpi 60 --pictw 1500 --picth 1000 --marginh 5)
tall=(--hppi 2400 --lpi 60 --pictw 1500 --picth 1875 --marginh 5)
# TIFF and PNG prints are always made band by band.
run wall-bands-tif "${wall[@]}" -o "$views/print.tif" "$views/wall/view01.png"
run wall-bands-png "${wall[@]}" -o "$views/print.png" "$views/wall/view01.png"
if [ "$tall_too" = 1 ]; then
  run tall-bands-tif "${tall[@]}" -o "$views/print.tif" "$views/tall/view01.png"
  run tall-bands-png "${tall[@]}" -o "$views/print.png" "$views/tall/view01.png"
fi
