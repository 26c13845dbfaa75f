#!/usr/bin/env bash
# Time and peak memory of korvane-batch on the jobs of calibration_bench: the 134-megapixel
# pitch pattern at 1200 ppi, the printer pattern at 2400 ppi and the analysis of a 2400 ppi
# scan. The scan is written once by calibration_bench into a kept folder; run from the
# repository after ./dev build:
#   bench/calibration_memory.sh [SCAN_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
dir=${1:-${TMPDIR:-/tmp}/korvane-calibration-bench}
cmake --build "$BUILD_DIR" --target calibration_bench korvane-batch >/dev/null
KORVANE_BENCH_SCAN_DIR="$dir" "$BUILD_DIR/bench/calibration_bench" \
  --benchmark_filter=AnalyseScan --benchmark_min_time=0.01 >/dev/null 2>&1
batch="$BUILD_DIR/bin/korvane-batch"
run() {
  local name=$1
  shift
  /usr/bin/time -v "$batch" "$@" >/dev/null 2>"$dir/time.txt"
  echo "$name: $(grep -E 'Elapsed \(wall clock\)' "$dir/time.txt" | sed 's/.*: //') wall," \
    "$(grep -E 'Maximum resident set size' "$dir/time.txt" | sed 's/.*: //') kB peak"
}
run "pitch pattern 1200 ppi, 286 x 210 mm" pitch-pattern --ppi 1200 --patternw 286 --patternh 210 \
  --center_lpi 40 -o "$dir/pitch.tif"
run "printer pattern 2400 ppi" printer-pattern --pden 2400 --lpic 40 --max_nim 18 --nim_increment 3 \
  -o "$dir/printer.tif"
run "analysis of a 2400 ppi scan" analyse-printer --sden 2400 --pden 720 "$dir/scan2400.tif"
