# Shared by the compare_*.sh scripts that time korvane-batch against Debian's Pillow as
# whole processes: the tools, a scratch folder, the benchmark views, runs in turn and the
# report of medians. Sourced from the repository's top folder.
python=/usr/bin/python3
if ! "$python" -c 'import PIL' 2>/dev/null; then
  echo "$(basename "$0"): Debian's python3-pil is missing; install it with: sudo apt-get install python3-pil" >&2
  exit 1
fi
[ -x /usr/bin/time ] || { echo "$(basename "$0"): /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
build=${KORVANE_BUILD_DIR:-build}
batch=$build/bin/korvane-batch
[ -x "$batch" ] || { echo "$(basename "$0"): $batch not found; run ./dev build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 24 views of interlace_bench (3000 x 2000 RGB PNG), written once into $1 and kept.
prepare_views() {
  [ -f "$1/view024.png" ] && return
  cmake --build "$build" --target interlace_bench >/dev/null
  KORVANE_BENCH_VIEWS_DIR="$1" "$build/bench/interlace_bench" --benchmark_filter=DecodeComputeSave \
    --benchmark_min_time=0.01 >/dev/null 2>&1
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# timed_run TIMES COMMAND...: runs COMMAND, adding its "wall peak_kB cpu" line to TIMES.
timed_run() {
  local times=$1
  shift
  /usr/bin/time -f "%e %M %U %S" -o "$work/run" "$@" || { echo "$(basename "$0"): failed: $*" >&2; exit 1; }
  awk '{print $1, $2, $3 + $4}' "$work/run" >>"$times"
}

# compare_runs RUNS A B: runs the commands held in the arrays named A and B in turn, RUNS
# times each, keeping "wall_seconds peak_kB cpu_seconds" per run in $work/A.times and
# $work/B.times (cpu: user + system, over all threads).
compare_runs() {
  local runs=$1 a=$2 b=$3
  local -n first=$a second=$b
  : >"$work/$a.times"
  : >"$work/$b.times"
  for _ in $(seq "$runs"); do
    timed_run "$work/$a.times" "${first[@]}"
    timed_run "$work/$b.times" "${second[@]}"
  done
  a_name=$a b_name=$b
}

# report LABEL_A LABEL_B: medians and ratios of the last compare_runs, and the load of the
# machine at the end (other work on its cores slows both sides).
report() {
  local aw am ac bw bm bc
  aw=$(cut -d' ' -f1 "$work/$a_name.times" | median)
  am=$(cut -d' ' -f2 "$work/$a_name.times" | median)
  ac=$(cut -d' ' -f3 "$work/$a_name.times" | median)
  bw=$(cut -d' ' -f1 "$work/$b_name.times" | median)
  bm=$(cut -d' ' -f2 "$work/$b_name.times" | median)
  bc=$(cut -d' ' -f3 "$work/$b_name.times" | median)
  awk -v la="$1" -v lb="$2" -v aw="$aw" -v am="$am" -v ac="$ac" -v bw="$bw" -v bm="$bm" -v bc="$bc" 'BEGIN {
    printf "%-14s %8.2f s wall  %8.2f s cpu  %8.0f MB peak\n", la, aw, ac, am / 1024
    printf "%-14s %8.2f s wall  %8.2f s cpu  %8.0f MB peak\n", lb, bw, bc, bm / 1024
    printf "%-14s %8.2f x faster, %.2f x the memory\n", la, bw / aw, am / bm
  }'
  echo "load        $(uptime | sed 's/.*load average: //') (1, 5, 15 min) on $(nproc) cores"
}
