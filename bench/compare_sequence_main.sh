#!/usr/bin/env bash
# Times `korvane-batch sequence main` (read 24 views, write 24 in the new order) against a
# plain one-view-at-a-time loop in Debian's Pillow (python3-pil) that writes the same files
# (open a view, save it under its new number with the same densities, next). Both are timed
# as whole processes with /usr/bin/time, in turn; printed are the medians of wall time and
# peak memory, and their ratios.
#
#   bench/compare_sequence_main.sh [--runs N] [VIEWS_DIR]
#
# The views are interlace_bench's 24 views of 3000 x 2000 RGB PNG, written once into
# VIEWS_DIR (default $TMPDIR/korvane-interlace-views) and kept.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
views=${TMPDIR:-/tmp}/korvane-interlace-views
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare_sequence_main: unknown option $1" >&2; exit 2 ;;
    *) views=$1; shift ;;
  esac
done
source bench/compare_common.sh
prepare_views "$views"

cat >"$work/pillow_main.py" <<'PY'
import sys
from PIL import Image
first, out_folder, main_view = sys.argv[1], sys.argv[2], int(sys.argv[3])
folder = first.rsplit("/", 1)[0]
n = 24
# The chosen view becomes the centre one: the sequence rotated by (main - 1) - n // 2.
shift = (main_view - 1) - n // 2
for i in range(n):
    source = (i + shift) % n
    with Image.open("%s/view%03d.png" % (folder, source + 1)) as im:
        im.save("%s/main_%d.png" % (out_folder, i + 1), dpi=(1000, 1000))
PY

mkdir -p "$work/ours" "$work/pillow"
ours=(sh -c "exec $batch sequence main --view 5 $views/view001.png $work/ours/main_1.png >/dev/null")
pillow=("$python" "$work/pillow_main.py" "$views/view001.png" "$work/pillow" 5)
compare_runs "$runs" ours pillow
echo "job         sequence main --view 5 on 24 views of 3000 x 2000 RGB PNG, median of $runs runs"
report korvane-batch "Pillow loop"
