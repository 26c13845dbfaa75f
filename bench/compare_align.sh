#!/usr/bin/env bash
# Times and checks `korvane-batch sequence align` against the same job written with
# OpenCV's findTransformECC (Debian's python3-opencv, for this comparison only), on the
# views of align_bench: 24 views of 3000 x 2000 RGB PNG with a known drift.
#
#   bench/compare_align.sh [--runs N] [VIEWS_DIR]
#
# Both sides read the 24 views, estimate every view's transform onto the main view
# (view 13) coarse to fine over 5 pyramid levels, warp the views bilinearly, cut them to
# the rectangle all cover and write them as PNG; both are timed as whole processes, in
# turn (medians of wall time, CPU time and peak memory, with the machine's load). OpenCV's
# ECC has no similarity model: it estimates the affine one (six parameters) there. Then
# the accuracy against the true transforms:
# - similarity/: each view's corners moved by the estimate against the truth (RMS over
#   the four corners, in pixels): median and largest over the 23 views;
# - parallax/: estimated on the picture-plane region, with an object of another depth
#   inside it: where the plane's centre lands against where it should, vertically and
#   horizontally (pixels): median and largest.
# The views are written once into VIEWS_DIR (default $TMPDIR/korvane-align-views) and kept.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
views=${TMPDIR:-/tmp}/korvane-align-views
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare_align: unknown option $1" >&2; exit 2 ;;
    *) views=$1; shift ;;
  esac
done
source bench/compare_common.sh
if ! "$python" -c 'import cv2' 2>/dev/null; then
  echo "compare_align: Debian's python3-opencv is missing; install it with: ./dev deps --bench" >&2
  exit 1
fi
if [ ! -f "$views/parallax/truth.json" ]; then
  echo "Rendering the views into $views (a few minutes, once)..." >&2
  cmake --build "$build" --target align_bench >/dev/null
  KORVANE_BENCH_ALIGN_DIR="$views" "$build/bench/align_bench"
fi

cat >"$work/opencv_align.py" <<'PY'
import glob, json, sys
import cv2
import numpy as np

folder, out_folder, model = sys.argv[1], sys.argv[2], sys.argv[3]
levels = 5
truth = json.load(open(folder + "/truth.json"))
main = truth["main"] - 1
x, y, w, h = truth["region"]
files = sorted(glob.glob(folder + "/view*.png"))
motion = {"translation": cv2.MOTION_TRANSLATION, "rigid": cv2.MOTION_EUCLIDEAN,
          "similarity": cv2.MOTION_AFFINE, "projective": cv2.MOTION_HOMOGRAPHY}[model]
criteria = (cv2.TERM_CRITERIA_COUNT | cv2.TERM_CRITERIA_EPS, 100, 1e-5)

def pyramid(image):
    planes = [image]
    for _ in range(levels - 1):
        planes.append(cv2.pyrDown(planes[-1]))
    return planes

colours = [cv2.imread(f, cv2.IMREAD_COLOR) for f in files]
greys = [cv2.cvtColor(c, cv2.COLOR_BGR2GRAY).astype(np.float32) for c in colours]
mask = np.zeros(greys[main].shape, np.uint8)
mask[y:y + h, x:x + w] = 255
template = pyramid(greys[main])
masks = [cv2.resize(mask, (t.shape[1], t.shape[0]), interpolation=cv2.INTER_NEAREST) for t in template]
half = np.diag([0.5, 0.5, 1.0])
to_view = []  # main-view pixels to view pixels
for i, grey in enumerate(greys):
    warp = np.eye(3, dtype=np.float32)
    if i != main:
        image = pyramid(grey)
        for k in reversed(range(levels)):
            if k < levels - 1:
                warp = (np.linalg.inv(half) @ warp @ half).astype(np.float32)
            part = warp if motion == cv2.MOTION_HOMOGRAPHY else warp[:2].copy()
            _, part = cv2.findTransformECC(template[k], image[k], part, motion, criteria, masks[k], 5)
            warp[:part.shape[0]] = part
    to_view.append(warp.astype(np.float64))
json.dump([np.linalg.inv(m).tolist() for m in to_view], open(out_folder + "/matrices.json", "w"))

# The rectangle every aligned view covers, as korvane-batch cuts it.
H, W = greys[main].shape
left, top, right, bottom = 0.0, 0.0, W - 1.0, H - 1.0
for m in to_view:
    inv = np.linalg.inv(m)
    c = [inv @ np.array([px, py, 1.0]) for px, py in ((0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1))]
    c = [p[:2] / p[2] for p in c]
    left, right = max(left, c[0][0], c[2][0]), min(right, c[1][0], c[3][0])
    top, bottom = max(top, c[0][1], c[1][1]), min(bottom, c[2][1], c[3][1])
box = (int(np.ceil(left)), int(np.ceil(top)), int(np.floor(right)) + 1, int(np.floor(bottom)) + 1)
shift = np.array([[1, 0, box[0]], [0, 1, box[1]], [0, 0, 1]], np.float64)
for i, colour in enumerate(colours):
    out = cv2.warpPerspective(colour, to_view[i] @ shift, (box[2] - box[0], box[3] - box[1]),
                              flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP)
    cv2.imwrite("%s/aligned_%d.png" % (out_folder, i + 1), out)
PY

cat >"$work/accuracy.py" <<'PY'
import json, sys
import numpy as np

truth_file, kind = sys.argv[1], sys.argv[2]
truth = json.load(open(truth_file))
main = truth["main"] - 1
x, y, w, h = truth["region"]
W, H = 3000, 2000

def mapped(m, p):
    q = np.array(m) @ np.array([p[0], p[1], 1.0])
    return q[:2] / q[2]

def summary(label, values):
    return "%s median %.4f  max %.4f" % (label, np.median(values), np.max(values))

for side in sys.argv[3:]:
    name, matrices_file = side.split("=", 1)
    data = json.load(open(matrices_file))
    matrices = [v["matrix"] if isinstance(v, dict) else v for v in data]
    if kind == "similarity":
        errors = []
        for i, m in enumerate(matrices):
            if i == main:
                continue
            corners = [(0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1)]
            d = [mapped(m, c) - mapped(truth["matrices"][i], c) for c in corners]
            errors.append(np.sqrt(np.mean([v @ v for v in d])))
        print("%-14s %s" % (name, summary("corner error px RMS:", errors)))
    else:
        vertical, horizontal = [], []
        for i, m in enumerate(matrices):
            if i == main:
                continue
            t = truth["matrices"][i]
            # The plane's centre as the view shows it, and where the estimate puts it.
            centre = (x + w / 2, y + h / 2)
            seen = mapped(np.linalg.inv(np.array(t)), centre)
            d = mapped(m, seen) - np.array(centre)
            vertical.append(abs(d[1]))
            horizontal.append(abs(d[0]))
        print("%-14s %s; %s" % (name, summary("vertical error px:", vertical), summary("horizontal:", horizontal)))
PY

for kind in similarity parallax; do
  folder=$views/$kind
  read -r rx ry rw rh < <("$python" -c "import json; print(*json.load(open('$folder/truth.json'))['region'])")
  mkdir -p "$work/ours-$kind" "$work/opencv-$kind"
  ours=(sh -c "exec $batch sequence align --model similarity --region $rx,$ry,$rw,$rh --quiet \
    --report $work/ours-$kind/report.json $folder/view001.png $work/ours-$kind/aligned_1.png >/dev/null")
  opencv=("$python" "$work/opencv_align.py" "$folder" "$work/opencv-$kind" similarity)
  compare_runs "$runs" ours opencv
  echo "job         sequence align --model similarity on 24 views of 3000 x 2000 RGB PNG ($kind), median of $runs runs"
  report korvane-batch "OpenCV ECC"
  "$python" "$work/accuracy.py" "$folder/truth.json" "$kind" "korvane-batch=$work/ours-$kind/report.json" \
    "OpenCV ECC=$work/opencv-$kind/matrices.json"
  echo
done
