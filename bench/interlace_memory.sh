#!/usr/bin/env bash
# Peak memory of korvane-batch interlace on the benchmark job (24 views of 3000 × 2000 RGB,
# 720 ppi, 40 lpi, 250 × 166.67 mm, external targets, bicubic). The views are written once by
# interlace_bench into a kept folder; run from the repository after ./dev build:
#   bench/interlace_memory.sh [VIEWS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
views=${1:-${TMPDIR:-/tmp}/korvane-interlace-views}
cmake --build "$BUILD_DIR" --target interlace_bench korvane-batch >/dev/null
KORVANE_BENCH_VIEWS_DIR="$views" "$BUILD_DIR/bench/interlace_bench" \
  --benchmark_filter=DecodeComputeSave --benchmark_min_time=0.01 >/dev/null 2>&1
/usr/bin/time -v "$BUILD_DIR/bin/korvane-batch" interlace --hppi 720 --lpi 40 --pictw 250 --picth 166.67 \
  --marginh 5 --tpos ext --filter 3 -o "$views/print.png" "$views"/view*.png 2>"$views/time.txt"
grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$views/time.txt"
