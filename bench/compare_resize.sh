#!/usr/bin/env bash
# Times `korvane-batch resize` against the same resize in Debian's Pillow (python3-pil) on
# the same file, side by side: the median of several runs of each, and their ratio.
#
#   bench/compare_resize.sh [--runs N] [--filter N] [--size WxH | --width W] [IN]
#
# Both sides read IN, resize it and write a file of the same type with the same resolution.
# korvane-batch is timed as a whole process; Pillow from opening the file to the end of the
# save (its interpreter start-up is left out), and its resize call alone is shown too.
# Without IN, a 3000 x 2000 RGB PNG is made, resized to 472 x 2000 bicubic.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
filter=3
size_option=(--size 472x2000)
input=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --size | --width) size_option=("$1" "$2"); shift 2 ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare_resize: unknown option $1" >&2; exit 2 ;;
    *) input=$1; shift ;;
  esac
done

python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "compare_resize: Debian's python3-pil is missing; install it with: sudo apt-get install python3-pil" >&2
  exit 1
fi
batch=${KORVANE_BUILD_DIR:-build}/bin/korvane-batch
[ -x "$batch" ] || { echo "compare_resize: $batch not found; run ./dev build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$input" ]; then
  input=$work/input.png
  "$python" - "$input" <<'PY'
import sys
from PIL import Image
# Smooth gradients with a fine texture, like a photograph.
w, h = 3000, 2000
im = Image.radial_gradient("L").resize((w, h))
noise = Image.effect_noise((w, h), 40)
Image.merge("RGB", (im, noise, im.transpose(Image.Transpose.FLIP_LEFT_RIGHT))).save(sys.argv[1], dpi=(300, 300))
PY
fi
[ -f "$input" ] || { echo "compare_resize: $input not found" >&2; exit 1; }
extension=${input##*.}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# korvane-batch: wall time of the whole command.
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  "$batch" resize "${size_option[@]}" --filter "$filter" "$input" "$work/korvane.$extension"
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { print end - start }'
done | median >"$work/korvane_time"

# Pillow: the same steps in one interpreter; prints "total resize" per run.
"$python" - "$input" "$work/pillow.$extension" "$filter" "$runs" "${size_option[@]}" >"$work/pillow_times" <<'PY'
import sys, time
from PIL import Image
src, dst, filt, runs, option, value = sys.argv[1:7]
for _ in range(int(runs)):
    start = time.perf_counter()
    im = Image.open(src)
    im.load()
    if option == "--size":
        size = tuple(int(v) for v in value.lower().split("x"))
    else:
        size = (int(value), im.height)
    before = time.perf_counter()
    out = im.resize(size, int(filt))
    after = time.perf_counter()
    dpi = im.info.get("dpi")
    out.save(dst, **({"dpi": dpi} if dpi else {}))
    print(time.perf_counter() - start, after - before)
PY
korvane=$(cat "$work/korvane_time")
pillow=$(cut -d' ' -f1 "$work/pillow_times" | median)
pillow_resize=$(cut -d' ' -f2 "$work/pillow_times" | median)

printf 'input       %s (%s)\n' "$input" "$("$python" -c "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print('%dx%d %s' % (im.width, im.height, im.mode))" "$input")"
printf 'resize      %s, filter %s, median of %s runs\n' "${size_option[*]}" "$filter" "$runs"
awk -v k="$korvane" -v p="$pillow" -v r="$pillow_resize" 'BEGIN {
  printf "korvane-batch   %8.1f ms  (read, resize, write: whole process)\n", k * 1000
  printf "Pillow          %8.1f ms  (read, resize, write; the resize alone %.1f ms)\n", p * 1000, r * 1000
  printf "ratio           %8.2f  (Pillow time / korvane-batch time)\n", p / k
}'
