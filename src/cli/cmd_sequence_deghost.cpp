// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence deghost: the views compressed between a black and a white level
// and corrected for the leakage between neighbouring views under the lens.
#include <iostream>

#include "cli/command.h"
#include "cli/profile_option.h"
#include "cli/sequence_io.h"
#include "lenticular/imageedit/deghost.h"

namespace {

// The range is tested on the wide value before the cast, so an input such as 300 is refused
// instead of being narrowed first; the fallback passes the same test.
int level(const cli::Args& args, const std::string& name, int fallback) {
  const long long value = args.whole(name).value_or(fallback);
  if (value < 0 || value > 255) throw cli::UsageError("Option --" + name + " must be a level from 0 to 255");
  return static_cast<int>(value);
}

int run(const cli::Args& args) {
  args.allow_only({"gamma", "black", "white", "filter", "profile"});
  const auto [in, out] = cli::in_and_out(args);
  lenticular::DeghostSettings settings;
  // The profile's ghosting factor, unless --gamma gives one.
  if (const auto profile = cli::profile_option(args))
    settings.gamma = profile->number("gamma").value_or(settings.gamma);
  // Falling back on the current value keeps the order of precedence: with 0.08 in the profile,
  // --gamma 0.1 gives 0.1, and without --gamma 0.08 stays.
  settings.gamma = args.number("gamma").value_or(settings.gamma);
  settings.black_level = level(args, "black", settings.black_level);
  settings.white_level = level(args, "white", settings.white_level);
  // Runs once all three values are final, because level() tests each level alone and would accept
  // black 200 with white 100.
  lenticular::check_deghost_settings(settings);
  cli::InputSequence input = cli::read_input_sequence(in, cli::filter_option(args));
  // One output per input view; checking here, ahead of the correction, means a refused output name
  // costs no computation.
  cli::check_output_sequence(out, input.views.size(), input);
  const lenticular::CorrectedViews result = lenticular::deghost_sequence(input.views, settings);
  const auto files = cli::write_output_sequence(out, result.corrected, input.PAR, input);
  std::cout << "de-Ghosted " << files.size() << " views\n";
  // Clipping is only a note: the files are already written and the exit code stays 0.
  if (result.clipped)
    std::cerr << "Note: some corrected values fell outside 0..255 and were clipped; a higher black level or a lower "
                 "white level avoids that\n";
  return 0;
}

// The defaults in brackets are plain text, so a changed default in DeghostSettings must be
// repeated here by hand.
std::string help() {
  return std::string("  --gamma  the de-ghosting coefficient g, the leakage into each neighbouring view, below "
                     "0.25 [0.06]\n"
                     "  --profile NAME  a lens and printer profile: its de-ghosting coefficient g, unless "
                     "--gamma gives one\n"
                     "  --black  black level L1, 0 to 255 (0 to 100 in the window) [0]\n"
                     "  --white  white level L2, 0 to 255 (100 to 250 in the window) [250]\n") +
         cli::sequence_io_help() + cli::all_views_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence deghost",
                       "sequence deghost [--gamma G | --profile NAME] [--black L1] [--white L2] [--filter 0..5] FIRST_VIEW FIRST_OUT",
                       run, help});
