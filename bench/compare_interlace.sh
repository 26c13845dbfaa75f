#!/usr/bin/env bash
# Times `korvane-batch interlace` end to end against the same pipeline written with Debian's
# Pillow (python3-pil): decode the views, reduce each to one column per lens (bicubic), lay
# the columns side by side under the lenses of a canvas with room for the targets, resize
# the canvas to the calibrated width, save the PNG with its densities. Pillow decodes the
# whole sequence first, as a program holding its views does; with --one-at-a-time it opens,
# reduces and drops one view after the other instead. Both are timed as whole processes
# with /usr/bin/time, in turn (ours, Pillow, ours, …); printed are the medians of wall
# time, CPU time (user + system) and peak memory, their ratios and the machine's load.
#
#   bench/compare_interlace.sh [--runs N] [--one-at-a-time] [VIEWS_DIR]
#
# The job is interlace_bench's: 24 views of 3000 x 2000 RGB, 720 ppi, 40 lpi, a picture of
# 250 x 166.67 mm, 5 mm margins, external targets. The views are written once by
# interlace_bench into VIEWS_DIR (default $TMPDIR/korvane-interlace-views) and kept.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
pillow_views=sequence
views=${TMPDIR:-/tmp}/korvane-interlace-views
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --one-at-a-time) pillow_views=one-at-a-time; shift ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare_interlace: unknown option $1" >&2; exit 2 ;;
    *) views=$1; shift ;;
  esac
done
source bench/compare_common.sh
prepare_views "$views"

job=(--hppi 720 --lpi 40 --pictw 250 --picth 166.67 --marginh 5 --tpos ext --filter 3)
# The figures line gives the geometry the Pillow side rebuilds.
figures=$("$batch" interlace "${job[@]}" -o "$work/korvane.png" "$views"/view*.png)
echo "figures     $figures"

cat >"$work/pillow_interlace.py" <<'PY'
import re, sys
from PIL import Image
figures, out, held, views = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
cpw = int(re.search(r"cpw (\d+)", figures).group(1))
cs = int(re.search(r"cs (\d+)", figures).group(1))
cells = int(re.search(r"frame cells (\d+)", figures).group(1))
cw, ch = map(int, re.search(r"canvas (\d+) x (\d+)", figures).groups())
pw = int(re.search(r"print (\d+) x", figures).group(1))
vppi = float(re.search(r"vppi ([0-9.]+)", figures).group(1))
canvas = Image.new("RGB", (cw, ch), "white")
x0, n = (cw - cells * cs) // 2, len(views)
if held == "sequence":
    # The sequence decoded first, as the program holds its views.
    views = [Image.open(name) for name in views]
    for im in views:
        im.load()
for v, view in enumerate(views):
    im = view if held == "sequence" else Image.open(view)
    lens = im.resize((cells * cpw, im.height), Image.Resampling.BICUBIC)
    if held != "sequence":
        im.close()
    y0 = (ch - lens.height) // 2
    # Taken left to right: the last view is the leftmost column of every cell.
    column = (n - 1 - v) * cpw
    for l in range(cells):
        canvas.paste(lens.crop((l * cpw, 0, (l + 1) * cpw, lens.height)), (x0 + l * cs + column, y0))
canvas.resize((pw, ch), Image.Resampling.BICUBIC).save(out, dpi=(720, vppi))
PY

ours=(sh -c "exec $batch interlace ${job[*]} -o $work/korvane.png $views/view*.png >/dev/null")
pillow=("$python" "$work/pillow_interlace.py" "$figures" "$work/pillow.png" "$pillow_views" "$views"/view*.png)
compare_runs "$runs" ours pillow
echo "job         24 views of 3000 x 2000 RGB, 720 ppi, 40 lpi, 250 x 166.67 mm, median of $runs runs"
echo "Pillow      views decoded: $pillow_views"
report korvane-batch Pillow
