#!/usr/bin/env bash
# Times the PNG save of the benchmark print (7416 x 2120 RGB, made by codec_bench) against
# Debian's Pillow (python3-pil) saving the same pixels at its default settings (zlib level
# 6, adaptive filters): the median of several runs of each, their ratio, and the file sizes.
#
#   bench/compare_png_save.sh [--runs N]
#
# Both sides are timed from an image in memory to a finished file.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare_png_save: unknown option $1" >&2; exit 2 ;;
  esac
done

python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "compare_png_save: Debian's python3-pil is missing; install it with: sudo apt-get install python3-pil" >&2
  exit 1
fi
build=${KORVANE_BUILD_DIR:-build}
cmake --build "$build" --target codec_bench >/dev/null || { echo "compare_png_save: cannot build codec_bench; run ./dev build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ours: the benchmark's median of `runs` repetitions; it also leaves the print in print.png.
KORVANE_BENCH_PRINT="$work/print.png" "$build/bench/codec_bench" --benchmark_filter='BM_PngEncodePrint/' \
  --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json"

"$python" - "$work" "$runs" <<'PY'
import json, os, statistics, sys, time
from PIL import Image
work, runs = sys.argv[1], int(sys.argv[2])
report = json.load(open(os.path.join(work, "ours.json")))
ours = next(b for b in report["benchmarks"] if b.get("aggregate_name") == "median")
ours_ms, ours_mb = ours["real_time"], ours["MB"]

image = Image.open(os.path.join(work, "print.png"))
image.load()
times = []
for _ in range(runs):
    start = time.perf_counter()
    image.save(os.path.join(work, "pillow.png"))
    times.append(time.perf_counter() - start)
pillow_ms = statistics.median(times) * 1000
pillow_mb = os.path.getsize(os.path.join(work, "pillow.png")) / 1e6
with Image.open(os.path.join(work, "pillow.png")) as check:
    assert check.tobytes() == image.tobytes()

print("print       %dx%d %s, median of %d runs" % (image.width, image.height, image.mode, runs))
print("Korvane     %8.1f ms  %7.2f MB" % (ours_ms, ours_mb))
print("Pillow      %8.1f ms  %7.2f MB  (default save)" % (pillow_ms, pillow_mb))
print("speed-up    %8.2f    size ratio %.3f" % (pillow_ms / ours_ms, ours_mb / pillow_mb))
PY
