// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence interpolate: the sequence lengthened (or shortened) to --n_int
// frames by optical flow, the first and last views kept. --frames K stops once K frames
// exist (K − stored frames more when resuming), saves them and writes the resume file
// beside the first saved frame; --resume FILE goes on from such a file, saving to the
// stored names unless FIRST_OUT is given. Estimates and progress go to standard error.
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/output_files.h"
#include "cli/sequence_io.h"
#include "cli/terminal_progress.h"
#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "lenticular/seqedit/interpolate_job.h"
#include "lenticular/seqedit/interpolate_time.h"
#include "lenticular/seqedit/resume_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage =
    "sequence interpolate (--n_int N [--interpolation-algorithm bi_directional|unidirectional] [--settings "
    "FILE] "
    "FIRST_VIEW FIRST_OUT | --resume FILE [FIRST_OUT]) [--frames K] [--filter 0..5]";

/// The intro window's information without its closing request to choose.
std::string intro(const std::string& text) {
  return text.substr(0, text.rfind(" Choose one of the options below:"));
}

std::optional<int> frames_option(const cli::Args& args) {
  if (!args.has("frames")) return std::nullopt;
  const auto count = lenticular::partial_count(args.text("frames"));
  if (!count) throw cli::UsageError("Option --frames must be a whole number greater than 1");
  return count;
}

/// What one run computes: the job, where its frames are saved, and how many frames it
/// has when the run stops.
struct PlannedRun {
  lenticular::InterpolationJob job;
  fs::path first_out;
  std::size_t n_comp = 0;
  std::vector<fs::path> files;                 // where the frames are saved, checked before the work
  std::optional<imaging::IccProfile> profile;  ///< the views' colour profile, which the frames carry
};

/// A run that goes on from a resume file; the intro goes to standard error.
PlannedRun resumed_run(const cli::Args& args, std::optional<int> partial) {
  if (args.positional().size() > 1) throw cli::UsageError("Expected at most the first output file name");
  PlannedRun run;
  run.job = lenticular::read_resume_file(args.text("resume"));
  const lenticular::InterpolationJob& job = run.job;
  run.first_out = args.positional().empty() ? job.first_out : fs::path(args.positional()[0]);
  if (run.first_out.empty()) throw cli::UsageError("The resume file names no saved frame: give FIRST_OUT");
  cli::check_output_file(run.first_out);
  // The frames saved by the earlier run carry the views' profile; one that cannot be read
  // leaves the frames without.
  try {
    if (!job.first_out.empty()) run.profile = imaging::read_image_info(job.first_out).profile;
  } catch (const imaging::ImageError&) {
  }
  const std::size_t n_calculated = job.frames.size();
  std::cerr << "Partially interpolated: " << intro(lenticular::intro_text(job, true)) << "\n";
  run.n_comp = lenticular::frames_after_run(job.n_int, n_calculated, partial);
  run.files = cli::output_files(run.first_out, run.n_comp, job.image_format, {args.text("resume")}, job.PAR);
  return run;
}

/// A run on a sequence read from FIRST_VIEW, with its time measured; the intro goes to
/// standard error.
PlannedRun fresh_run(const cli::Args& args, const lenticular::FormTable& table, std::optional<int> partial) {
  const auto [in, out] = cli::in_and_out(args);
  PlannedRun run;
  run.first_out = out;
  const lenticular::InterpolateSettings settings =
      lenticular::interpolate_settings(cli::form_settings(table, args));
  cli::InputSequence input = cli::read_input_sequence(in, cli::filter_option(args));
  run.profile = input.profile.profile;
  run.job = lenticular::fresh_job(std::move(input.views), settings, input.PAR);
  run.n_comp = lenticular::frames_after_run(run.job.n_int, 0, partial);
  run.files = cli::output_files(run.first_out, run.n_comp, run.job.image_format, input.paths, run.job.PAR);
  lenticular::measure_estimates(run.job);
  std::cerr << "Interpolate: " << intro(lenticular::intro_text(run.job, false)) << "\n";
  return run;
}

/// Computes the frames up to run.n_comp, reporting each new one on standard error.
void compute_frames(PlannedRun& run, cli::TerminalProgress& progress) {
  const int n_int = run.job.n_int;
  lenticular::add_frames(
      run.job, run.n_comp, lenticular::tvl1_engine(),
      [n_int, &progress](const lenticular::InterpolationJob&, const lenticular::FrameReport& r) {
        // Stored frames are taken over silently.
        if (r.k <= r.stored) return;
        progress.note("Frame " + std::to_string(r.k) + " of " + std::to_string(n_int) + ": " +
                      lenticular::frame_progress_text(r, lenticular::local_time_after(r.seconds_left)));
      });
}

/// Saves the frames; a partial run also writes the resume file beside the first, as one
/// set with the frames (all or nothing).
void save_frames(PlannedRun& run) {
  lenticular::InterpolationJob& job = run.job;
  const std::vector<fs::path>& files = run.files;
  if (run.n_comp < static_cast<std::size_t>(job.n_int)) {
    cli::make_output_folder(files.front());
    const fs::path resume = lenticular::save_partial_interpolation(job, files, 1000, run.profile);
    std::cout << "Partial interpolated sequence saved: " << files.size() << " of " << job.n_int
              << " frames; go on with: korvane-batch sequence interpolate --resume " << resume.string()
              << "\n";
  } else {
    cli::write_numbered_sequence(files, job.frames, job.PAR, run.profile);
    std::cout << "Interpolated " << job.views.size() << " views to " << files.size() << " frames\n";
  }
}

int run(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::interpolate_table("");
  cli::allow_form_options(args, table, {"frames", "resume", "filter"});
  const std::optional<int> partial = frames_option(args);
  PlannedRun planned = args.has("resume") ? resumed_run(args, partial) : fresh_run(args, table, partial);
  {
    cli::TerminalProgress progress(args);
    compute_frames(planned, progress);
  }
  save_frames(planned);
  return 0;
}

std::string help() {
  return cli::form_options_help(lenticular::interpolate_table("")) +
         "  --frames  stop once this many frames exist (more than 1), save them and write the resume file "
         "beside the first [all frames]\n"
         "  --resume FILE  go on from a resume file (partial_interpolation_data.kvr); FIRST_OUT then "
         "defaults to "
         "the stored name\n" +
         cli::sequence_io_help("JPEG") + cli::all_views_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence interpolate", usage, run, help});
