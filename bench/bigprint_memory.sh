#!/usr/bin/env bash
# Time and peak memory of korvane-batch interlace on the prints larger than memory of
# bigprint_bench.cpp (the 580-megapixel wall print, the 1.08-gigapixel tall one), from PNG
# views written once to VIEWS_DIR (2.2 GB). Prints go to the same folder and are removed
# after each run. Run from the repository after ./dev build:
#   bench/bigprint_memory.sh [VIEWS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
views=${1:-${TMPDIR:-/tmp}/korvane-bigprint-views}
cmake --build "$BUILD_DIR" --target bigprint_bench korvane-batch >/dev/null
[ -f "$views/tall/view24.png" ] || KORVANE_BENCH_WRITE_VIEWS="$views" "$BUILD_DIR/bench/bigprint_bench"

run() {  # name, then the interlace arguments
  local name=$1
  shift
  /usr/bin/time -v "$BUILD_DIR/bin/korvane-batch" interlace "$@" >/dev/null 2>"$views/time.txt"
  printf '%-18s %10s s %8.0f MB peak\n' "$name" \
    "$(awk -F': ' '/Elapsed/ {print $2}' "$views/time.txt")" \
    "$(awk -F': ' '/Maximum resident/ {print $2 / 1024}' "$views/time.txt")"
  rm -f "$views"/print.*
}
wall=(--hppi 2400 --lpi 60 --pictw 1500 --picth 1000 --marginh 5)
tall=(--hppi 2400 --lpi 60 --pictw 1500 --picth 1875 --marginh 5)
run wall-in-memory-tif "${wall[@]}" -o "$views/print.tif" "$views/wall/view01.png"
run wall-bands-tif "${wall[@]}" --stream -o "$views/print.tif" "$views/wall/view01.png"
run wall-bands-png "${wall[@]}" --stream -o "$views/print.png" "$views/wall/view01.png"
run tall-bands-tif "${tall[@]}" -o "$views/print.tif" "$views/tall/view01.png"
run tall-bands-png "${tall[@]}" -o "$views/print.png" "$views/tall/view01.png"
