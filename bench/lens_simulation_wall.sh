#!/usr/bin/env bash
# korvane-batch simulate on the wall print (1.5 m at 2400 ppi and 60 lpi, 143,400 × 4,040
# RGB pixels, 580 megapixels, a 1.7 GB TIFF) streamed from its file: one frame, and a walk
# of 15 frames made in the same single pass over the file. The print is made once by
# korvane-batch interlace from 20 views written by lens_simulation_bench into WORK_DIR
# (default: the system's temporary folder) and kept there. Timed with farm-bench (medians
# of RUNS runs, default 3, with the peak memory and the machine's load). Run from the
# repository after ./dev build:
#   bench/lens_simulation_wall.sh [--runs N] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
runs=3
work=${TMPDIR:-/tmp}/korvane-lens-wall
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "lens_simulation_wall: unknown option $1" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done
command -v farm-bench >/dev/null || { echo "lens_simulation_wall: farm-bench is not on the PATH" >&2; exit 1; }
cmake --build "$BUILD_DIR" --target lens_simulation_bench korvane-batch >/dev/null
batch=$(realpath "$BUILD_DIR/bin/korvane-batch")
[ -f "$work/views/view20.png" ] || KORVANE_BENCH_WRITE_VIEWS="$work/views" "$BUILD_DIR/bench/lens_simulation_bench"
if [ ! -f "$work/wall.tif" ]; then
  "$batch" interlace --hppi 2400 --lpi 60 --pictw 1500 --picth 1000 --marginh 5 -o "$work/wall.tif" \
    "$work"/views/view*.png
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
farm-bench -n "$runs" --warmup 0 --timeout 3600 -- \
  "$batch" simulate "$work/wall.tif" -o "$work/frame.png" --angle 30 --distance 2000
farm-bench -n "$runs" --warmup 0 --timeout 3600 -- \
  "$batch" simulate "$work/wall.tif" -o "$work/walk.gif" --angle 30 --distance 2000 --frames 15 --span 600
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
