#!/usr/bin/env bash
# Time and peak memory of korvane-batch interlace making the step-and-repeat sheet of
# sheet_bench.cpp (4 x 3 cards of 100 x 150 mm at 1200 ppi and 60 lpi, 24 views of 3000 x
# 2000 read from PNG files, TIFF made band by band) beside the same job as one card and as
# one print the sheet's width, both through the band path of a print without a layout.
# Each job runs RUNS times (default 3); printed are the medians of wall time, CPU time
# (user + system) and peak memory, the output megapixels per wall second and the
# machine's load. The views are written once to VIEWS_DIR (about 150 MB); prints go there
# and are removed after each run. Run from the repository after ./dev build:
#   bench/sheet_memory.sh [--runs N] [VIEWS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
runs=3
views=${TMPDIR:-/tmp}/korvane-sheet-views
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "sheet_memory: unknown option $1" >&2; exit 2 ;;
    *) views=$1; shift ;;
  esac
done
[ -x /usr/bin/time ] || { echo "sheet_memory: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target sheet_bench korvane-batch >/dev/null
[ -f "$views/view024.png" ] || KORVANE_BENCH_WRITE_VIEWS="$views" "$BUILD_DIR/bench/sheet_bench"

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

run() {  # name, then the interlace arguments
  local name=$1
  shift
  : >"$views/runs.txt"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M %U %S" -o "$views/time.txt" "$BUILD_DIR/bin/korvane-batch" interlace "$@" \
      -o "$views/print.tif" "$views/view001.png" >"$views/figures.txt"
    awk '{print $1, $2, $3 + $4}' "$views/time.txt" >>"$views/runs.txt"
    rm -f "$views/print.tif"
  done
  local wall peak cpu megapixels
  # The figures line: "..., print W x H pixels (...)".
  megapixels=$(sed -n 's/.*print \([0-9]*\) x \([0-9]*\) pixels.*/\1 \2/p' "$views/figures.txt" | awk '{print $1 * $2 / 1e6}')
  wall=$(cut -d' ' -f1 "$views/runs.txt" | median)
  peak=$(cut -d' ' -f2 "$views/runs.txt" | median)
  cpu=$(cut -d' ' -f3 "$views/runs.txt" | median)
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v p="$peak" -v mp="$megapixels" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-17s %7.2f s wall %7.2f s cpu %6.0f MB peak %6.1f Mpx/s (%.1f Mpx)  load %s\n", n, w, c, p / 1024, mp / w, mp, l }'
}
echo "median of $runs runs each, $(nproc) cores"
job=(--hppi 1200 --lpi 60 --picth 150 --marginh 5)
run card "${job[@]}" --pictw 100
run strip "${job[@]}" --pictw 427.57
run sheet "${job[@]}" --pictw 100 --copies 4x3
run sheet-horizontal "${job[@]}" --pictw 100 --copies 4x3 --orientation horizontal
