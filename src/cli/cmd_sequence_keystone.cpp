// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence keystone: the keystone of a sequence shot from an arc corrected,
// and the views cut to the rectangle they all cover. The options are the keystone form's
// (millimetres and degrees; --settings opens a file the form saved). Without a direction
// given, the sequence folder's marker ("LR.txt" / "RL.txt") decides, else left to right.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/sequence_io.h"
#include "cli/terminal_progress.h"
#include "lenticular/imageedit/keystone.h"

namespace {

constexpr const char* usage =
    "sequence keystone --cfl MM --angamp DEG --film_width MM --film_height MM [--fitting horizontal|vertical] "
    "[--sequence-direction LR|RL] [--filter 0..5] [--settings FILE] FIRST_VIEW FIRST_OUT";

int run(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::keystone_table();
  cli::allow_form_options(args, table, {"filter"});
  const auto [in, out] = cli::in_and_out(args);
  lenticular::KeystoneSettings settings =
      lenticular::keystone_settings(cli::form_settings(table, args), cli::filter_option(args));

  const cli::InputSequence input = cli::open_input_sequence(in);

  const bool direction_given = args.has("sequence-direction") || args.has("settings");
  if (!direction_given && input.markers.dir) settings.direction = *input.markers.dir;
  if (direction_given && input.markers.dir && *input.markers.dir != settings.direction)
    std::cerr << "Note: the sequence folder is marked " << *input.markers.dir << "; correcting as "
              << settings.direction << " as asked\n";
  const lenticular::KeystoneJob job = lenticular::keystone_job(
      settings, static_cast<int>(input.paths.size()), input.first.width, input.first.height, input.PAR);
  const auto files = [&] {
    cli::TerminalProgress progress(args);
    progress.stage("Rectifying...");
    return cli::stream_output_sequence(
        out, input, settings.filter, lenticular::each_view_once(input.paths.size()),
        [&](std::size_t i, const imaging::Image& view) { return lenticular::keystone_view(job, view, static_cast<int>(i)); },
        job.PAR, progress);
  }();
  std::cout << "Keystone corrected " << files.size() << " views (" << settings.direction << "): " << job.width()
            << " × " << job.height() << ", PAR " << job.PAR.text() << "\n";
  return 0;
}

std::string help() { return cli::form_options_help(lenticular::keystone_table()) + cli::sequence_io_help(); }

}  // namespace

KORVANE_BATCH_COMMAND({"sequence keystone", usage, run, help});
