// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence adjust: brightness and contrast of every view.
#include <iostream>

#include "cli/command.h"
#include "cli/sequence_io.h"
#include "lenticular/imageedit/enhance_bc.h"

namespace {

// The factors are read and checked before the input sequence is opened, so a negative one stops
// the command before a view is read. The views then go through cli::stream_output_sequence, which
// calls the lambda with a view and takes back the enhanced picture to write. The lambda ignores
// the view's index, since the same settings serve the whole sequence. The summary takes the first
// and last file of the returned list, so that list must not be empty.
int run(const cli::Args& args) {
  args.allow_only({"brightness", "contrast", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  lenticular::EnhanceSettings settings;
  settings.brightness_factor = args.number("brightness").value_or(1);
  settings.contrast_factor = args.number("contrast").value_or(1);
  if (settings.brightness_factor < 0 || settings.contrast_factor < 0)
    throw cli::UsageError("Brightness and contrast factors must be at least 0");
  const cli::InputSequence input = cli::open_input_sequence(in);
  const auto files = cli::stream_output_sequence(
      out, input, cli::filter_option(args), lenticular::each_view_once(input.paths.size()),
      [&](std::size_t, const imaging::Image& view) { return lenticular::enhance_view(view, settings); }, input.PAR);
  std::cout << "Enhanced " << files.size() << " views: " << files.front().string() << " … "
            << files.back().string() << "\n";
  return 0;
}

std::string help() {
  return std::string("  --brightness  brightness factor, 0 or more (1 leaves it, 0 is black) [1]\n"
                     "  --contrast  contrast factor, 0 or more (1 leaves it, 0 is flat grey) [1]\n") +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence adjust",
                       "sequence adjust [--brightness B] [--contrast C] [--filter 0..5] FIRST_VIEW FIRST_OUT", run,
                       help});
