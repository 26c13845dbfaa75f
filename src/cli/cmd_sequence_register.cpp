// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence register: replays measured registration points. The reference
// data file (ref.txt of a results folder, or --reference) gives the reference points and
// image; each view's points come from POINTS/<view name>.txt. Registered views are written
// to the results folder under their own names as soon as each is made, so a stopped run
// keeps its work; the reference image itself is stored unchanged, and a view without a
// point file keeps an earlier registered file or is left out.
#include <iostream>
#include <system_error>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "cli/sequence_io.h"
#include "lenticular/imageedit/reference_data.h"
#include "lenticular/imageedit/register.h"

namespace fs = std::filesystem;

namespace {

int run(const cli::Args& args) {
  args.allow_only({"points", "reference", "filter"});
  if (args.positional().size() != 2)
    throw cli::UsageError("Expected the first view of the sequence and the results folder");
  const fs::path first = args.positional()[0], results = args.positional()[1];
  if (!args.has("points")) throw cli::UsageError("Option --points is required");
  const fs::path points = args.text("points");
  cli::check_output_folder(results);
  const imaging::Filter filter = cli::filter_option(args);
  const cli::InputSequence input = cli::open_input_sequence(first);
  lenticular::check_results_folder(results, input.location.folder);

  const fs::path stored_reference = results / lenticular::reference_file_name;
  const fs::path reference_file = args.has("reference") ? fs::path(args.text("reference")) : stored_reference;
  std::error_code error;
  if (!args.has("reference") && !fs::exists(stored_reference, error))
    throw cli::UsageError("No reference data in " + results.string() + ": give --reference REF_FILE");
  const lenticular::ReferenceData reference = lenticular::read_reference_data(reference_file);
  // A registered view must not replace the reference image (one registered earlier and
  // chosen as the reference, say).
  std::vector<fs::path> targets;
  for (const fs::path& source : input.paths) targets.push_back(lenticular::registered_path(results, source));
  cli::refuse_inputs_as_outputs(targets, {reference.image});
  fs::create_directories(results, error);
  if (error) throw lenticular::RegisterError("Cannot create " + results.string() + ": " + error.message());
  // The results folder keeps its own copy, so that a later run there can resume.
  if (!lenticular::same_file(reference_file, stored_reference))
    lenticular::write_reference_data(stored_reference, reference);

  const auto steps = lenticular::register_steps(input.paths, results, reference.image, false);
  int registered = 0, reused = 0;
  cli::TerminalProgress progress(args);
  for (std::size_t i = 0; i < input.paths.size(); ++i) {
    const fs::path& source = input.paths[i];
    progress.note("Registering " + source.filename().string() + " (" + std::to_string(i + 1) + " of " +
                  std::to_string(input.paths.size()) + ")");
    const fs::path target = lenticular::registered_path(results, source);
    const fs::path point_file = points / (source.stem().string() + ".txt");
    // Each view is read when its turn comes, so one view is held at a time.
    const auto view_at = [&] { return lenticular::read_sequence_view(source, input.first, filter); };
    if (steps[i] == lenticular::RegisterStep::keep_reference) {
      lenticular::write_registered_view(target, view_at(), input.PAR.value, input.profile.profile);
      progress.end_line();
      std::cout << source.filename().string() << ": reference image, stored unchanged\n";
    } else if (fs::exists(point_file, error)) {
      const lenticular::Measurement measured = lenticular::read_point_file(point_file);
      imaging::Image view;
      try {
        view = lenticular::register_view(view_at(), reference.points, measured);
      } catch (const lenticular::RegisterError& e) {
        throw lenticular::RegisterError("Cannot register " + source.filename().string() + " with " +
                                        point_file.string() + ": " + e.what());
      }
      lenticular::write_registered_view(target, view, input.PAR.value, input.profile.profile);
      ++registered;
    } else if (steps[i] == lenticular::RegisterStep::reuse) {
      ++reused;
    } else {
      progress.end_line();
      std::cerr << source.filename().string() << ": no point file " << point_file.string() << ", left out\n";
    }
  }
  progress.end_line();
  std::cout << "Registered " << registered << " views into " << results.string();
  if (reused > 0) std::cout << "; kept " << reused << " registered earlier";
  std::cout << "\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --points DIR  the point files, one per view: DIR/<view name>.txt [required]\n"
             "  --reference REF_FILE  the reference data file (points and reference image) [RESULTS_DIR/ref.txt]\n"
             "  FIRST_VIEW  the first view of a numbered sequence\n"
             "  RESULTS_DIR  the results folder (not the sequence's own), created when missing\n") +
         cli::filter_option_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence register",
                       "sequence register --points DIR [--reference REF_FILE] [--filter 0..5] FIRST_VIEW RESULTS_DIR",
                       run, help});
