// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence align: every view brought onto the main view by the transform of
// a motion model estimated on a region of the picture plane (or the whole view), warped
// with a spline of the given order and cut to the rectangle all views cover. The views
// are read twice, a few at a time: once to estimate, once to warp and write, so the memory
// holds a few views whatever the length of the sequence. The report, when asked, is
// written also when a view fails, so it shows which and why; the views then are not.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/sequence_io.h"
#include "cli/terminal_progress.h"
#include "lenticular/imageedit/align.h"
#include "lenticular/settings/text_file.h"

namespace fs = std::filesystem;

namespace {

// The command works in two passes over the input views: the first estimates one alignment per
// view, the second warps each view with its own alignment and writes it. Between the passes the
// alignments are reported, checked and reduced to one common box. The AlignJob carries the order,
// alignments and box from the first pass to the second, so all three must be set before the
// warping starts. Options and output paths are checked before the estimation.
constexpr const char* usage =
    "sequence align --model translation|rigid|similarity|projective [--region X,Y,W,H] [--main K] "
    "[--report FILE.json] [--order 0..5] [--filter 0..5] FIRST_VIEW FIRST_OUT";

imaging::Motion model_option(const cli::Args& args) {
  if (!args.has("model")) throw cli::UsageError("Option --model is required");
  const auto model = imaging::motion_from_name(args.text("model"));
  if (!model)
    throw cli::UsageError("Option --model must be translation, rigid, similarity or projective, not \"" +
                          args.text("model") + "\"");
  return *model;
}

// No region is returned when the option is missing, which is distinct from a box of zero size.
std::optional<imaging::Box> region_option(const cli::Args& args) {
  if (!args.has("region")) return std::nullopt;
  const auto v = cli::number_list(args, "region", 4);
  // The floor test refuses fractions, and NaN too, since it is unequal to itself. The limit of a
  // million refuses infinities and keeps the sums below within 2000000, which fits an int.
  for (const double n : v)
    if (n != std::floor(n) || std::abs(n) > 1e6)
      throw cli::UsageError("Option --region takes whole numbers of pixels: X,Y,W,H");
  const auto whole = [](double n) { return static_cast<int>(n); };
  // The option gives a corner and a size, while the box takes its right and bottom edges:
  // 10,20,300,200 becomes (10, 20, 310, 220).
  return imaging::Box{whole(v[0]), whole(v[1]), whole(v[0] + v[2]), whole(v[1] + v[3])};
}

int order_option(const cli::Args& args) {
  const auto order = args.whole("order");
  if (!order) return 1;
  if (*order < 0 || *order > 5) throw cli::UsageError("Option --order must be a spline order 0..5");
  return static_cast<int>(*order);
}

int run(const cli::Args& args) {
  args.allow_only({"model", "region", "main", "report", "order", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  lenticular::AlignSettings settings;
  settings.model = model_option(args);
  settings.region = region_option(args);
  // The user counts views from 1 and the settings from 0, so --main 3 is stored as 2. Clamping
  // before the cast keeps huge numbers from overflowing int; --main 0 becomes -1 and anything
  // lower becomes -2.
  if (const auto main = args.whole("main")) settings.main = static_cast<int>(std::clamp(*main, -1LL, 1000000LL)) - 1;
  settings.order = order_option(args);
  const imaging::Filter filter = cli::filter_option(args);
  const fs::path report = args.text("report");
  if (!report.empty()) cli::check_output_file(report);

  const cli::InputSequence input = cli::open_input_sequence(in);
  // The output sequence is checked here, before the estimation, although it is written only in the
  // second pass.
  cli::check_output_sequence(out, input.paths.size(), input);
  if (!report.empty()) cli::refuse_inputs_as_outputs({report}, cli::job_inputs(input, args));
  const std::size_t main = lenticular::main_view(settings, input.paths.size());

  cli::TerminalProgress progress(args);
  lenticular::AlignJob job;
  job.order = settings.order;
  // The callback reads view i when the estimation asks for it, so the sequence is never loaded
  // here as a whole.
  job.alignments = lenticular::estimate_alignments(
      input.paths.size(),
      [&](std::size_t i) { return lenticular::read_sequence_view(input.paths[i], input.first, filter); },
      input.first.width, input.first.height, settings, input.PAR, progress);
  // The report must be written before check_alignments, which stops the job when a view failed; in
  // the other order the report of a failed run would be lost.
  if (!report.empty()) {
    cli::make_output_folder(report);
    lenticular::write_text(report, lenticular::alignment_report(job.alignments), "alignment report");
  }
  lenticular::check_alignments(job.alignments);
  // The box is computed from the whole list of alignments, so it has to wait until they have
  // passed the check.
  job.box = lenticular::common_box(job.alignments, input.first.width, input.first.height, job.order);

  progress.stage("Aligning...");
  // This is the second reading of the views. The index i picks the alignment that belongs to the
  // view, so it must follow the order used in the estimation.
  const auto files = cli::stream_output_sequence(
      out, input, filter, lenticular::each_view_once(input.paths.size()),
      [&](std::size_t i, const imaging::Image& view) { return lenticular::aligned_view(job, view, i); }, input.PAR,
      progress);
  // The progress line is ended before the summary goes to standard output.
  progress.end_line();
  // The main view is counted from 0 inside the program and gets 1 added to match --main.
  std::cout << "Aligned " << files.size() << " views onto view " << main + 1 << " ("
            << imaging::motion_name(settings.model) << "), cut to the rectangle all cover: (" << job.box.left << ", "
            << job.box.top << ", " << job.box.right << ", " << job.box.bottom << "), " << job.box.width() << " × "
            << job.box.height() << " pixels\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --model  the motion of each view against the main view: translation (shift), rigid (shift and "
             "turn), similarity (shift, turn and scale) or projective (a plane seen from another place) "
             "[required]\n"
             "  --region X,Y,W,H  the region on the picture plane, in main-view pixels: left, top, width, height, "
             "at least 32 x 32; it ends with no parallax in any view [the whole view]\n"
             "  --main K  the view the others are brought onto, from 1 [the middle one, n / 2 + 1]\n"
             "  --report FILE.json  a JSON list, one object per view in order: view (from 1), matrix (3 x 3, rows, "
             "view pixels to main-view pixels), parameters (translation: x, y; rigid: turn in degrees, x, y; "
             "similarity: scale, turn, x, y; projective: the eight matrix entries), residual (grey levels), "
             "converged; a view that failed has null matrix and parameters and a failure text [none]\n"
             "  --order  spline order of the warp, the \"Warp interpolation\" preference: 0 nearest, 1 bilinear, "
             "2..5 B-splines [1]\n") +
         cli::sequence_io_help() +
         "  A view that cannot be aligned (too little texture, no convergence, no match) stops the job with a "
         "message naming it; no view is written\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence align", usage, run, help});
