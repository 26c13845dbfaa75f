// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence compact: the sequence shortened to --nim_av views by Gaussian
// weighting of neighbouring views. The options are the Compact form's (lengths in mm;
// --settings opens a file the form saved); the degree of blurring is the preview window's
// slider position 0 … 100 (--slider, default 0), turned into σ as the window does.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/sequence_io.h"
#include "lenticular/numbers.h"
#include "lenticular/seqedit/compact.h"

namespace {

constexpr const char* usage =
    "sequence compact --pictw MM --picth MM --nim_av N --lpi L [--fitting fith|fitv|no_fit] [--slider 0..100] "
    "[--filter 0..5] [--settings FILE] [--profile NAME] FIRST_VIEW FIRST_OUT";

int run(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::compact_table("", false);
  cli::allow_form_options(args, table, {"slider", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  const lenticular::CompactSettings settings = lenticular::compact_settings(cli::form_settings(table, args));
  const long long slider = args.whole("slider").value_or(0);
  if (slider < 0 || slider > lenticular::compact_slider_range)
    throw cli::UsageError("Option --slider must be a whole number from 0 to 100");

  cli::InputSequence input = cli::read_input_sequence(in, cli::filter_option(args));
  cli::check_output_sequence(out, static_cast<std::size_t>(settings.nim_av), input);
  const int n = static_cast<int>(input.views.size());
  lenticular::Picture picture;
  picture.PAR = input.PAR;
  picture = lenticular::define_picture_no_ui(picture, settings.pictw, settings.picth, settings.lpi, settings.fitting,
                                             input.views.front().width(), input.views.front().height());
  const double sigma = lenticular::slider2sigma(static_cast<int>(slider), n, settings.nim_av);
  std::cout << "Picture " << lenticular::format_decimal(*picture.width) << " × "
            << lenticular::format_decimal(*picture.height) << " mm\n"
            << lenticular::blurring_label(sigma) << " (at most " << lenticular::format_decimal(lenticular::round_half_even(lenticular::sigma_max(n, settings.nim_av), 2))
            << ")\n";
  const imaging::Sequence compacted =
      lenticular::weighted_sequence(input.views, lenticular::make_gm(settings.nim_av, n, sigma));
  const auto files = cli::write_output_sequence(out, compacted, input.PAR, input);
  std::cout << "Compacted " << n << " views to " << files.size() << "\n";
  return 0;
}

std::string help() {
  return cli::form_options_help(lenticular::compact_table("", false)) +
         "  --slider  the preview window's slider position, 0 to 100: the degree of blurring [0]\n" +
         cli::sequence_io_help() + cli::all_views_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence compact", usage, run, help});
