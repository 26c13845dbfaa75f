// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence shift: the picture-plane shift. --focus P brings a point of
// parallax P (first view minus last view, image pixels) into the picture plane; --balance
// FRONT,BACK puts the plane midway between two points; --shift S adds S pixels to every
// parallax. --sf is the "Shift interpolation factor" preference (1 … 5, default 2).
#include <iostream>

#include "cli/command.h"
#include "cli/sequence_io.h"
#include "lenticular/numbers.h"
#include "lenticular/seqedit/parallax_shift.h"

namespace {

constexpr const char* usage =
    "sequence shift (--focus P | --balance FRONT,BACK | --shift S) [--sf F] [--filter 0..5] FIRST_VIEW FIRST_OUT";

long long whole_parallax(double value, const char* option) {
  if (value != lenticular::round_half_even(value))
    throw cli::UsageError(std::string("Option --") + option + " takes whole pixels, as the measurement gives");
  return static_cast<long long>(value);
}

/// The shift and the workflow step it makes.
std::pair<double, const char*> shift_of(const cli::Args& args) {
  const int given = args.has("focus") + args.has("balance") + args.has("shift");
  if (given != 1) throw cli::UsageError("Give exactly one of --focus, --balance and --shift");
  if (args.has("focus")) return {lenticular::focus_shift(whole_parallax(*args.number("focus"), "focus")), "Focused"};
  if (args.has("balance")) {
    const auto pair = cli::number_list(args, "balance", 2);
    return {lenticular::balance_shift(whole_parallax(pair[0], "balance"), whole_parallax(pair[1], "balance")),
            "Balanced"};
  }
  return {*args.number("shift"), "Shifted"};
}

int run(const cli::Args& args) {
  args.allow_only({"focus", "balance", "shift", "sf", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  const auto [parallax, step] = shift_of(args);
  const long long sf = args.whole("sf").value_or(2);
  if (sf < 1 || sf > 5) throw cli::UsageError("Option --sf must be a whole number from 1 to 5");
  const lenticular::ShiftSettings settings{parallax, static_cast<int>(sf)};

  const cli::InputSequence input = cli::open_input_sequence(in);
  const lenticular::ShiftGeometry g = lenticular::shift_geometry(
      input.first.width, static_cast<int>(input.paths.size()), settings.sf, settings.parallax);
  const auto files = cli::stream_output_sequence(
      out, input, cli::filter_option(args), lenticular::each_view_once(input.paths.size()),
      [&](std::size_t i, imaging::Image view) {
        if (g.step == 0) return view;
        return lenticular::shifted_view(g, view, static_cast<int>(i));
      },
      input.PAR);
  std::cout << step << ": shift " << lenticular::format_decimal(parallax) << " pixels, step " << g.step << "/" << g.f
            << " pixel per view, " << files.size() << " views " << g.output_width << " pixels wide\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --focus P  bring a point of parallax P (pixels, first view minus last) into the picture plane\n"
             "  --balance FRONT,BACK  put the picture plane midway between two points of these parallaxes (pixels)\n"
             "  --shift S  add S pixels to every parallax\n"
             "  --sf  the \"Shift interpolation factor\" preference, 1 to 5: steps of 1/sf pixel per view [2]\n") +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence shift", usage, run, help});
