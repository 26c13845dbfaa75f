// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence resize: every view resized for the picture, its width a multiple
// (the lpi factor) of the lenses across the picture, its height by one of the three
// pixel-aspect options. The options are the Resize form's (lengths in mm; --settings opens
// a file the form saved); the picture they define is fitted to the views, and the lpi
// factor defaults as the form's does, from the views' pixels per lens.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/sequence_io.h"
#include "lenticular/imageedit/resize.h"
#include "lenticular/numbers.h"

namespace {

constexpr const char* usage =
    "sequence resize --pictw MM --picth MM --lpi L [--lpi_factor F] [--fitting fith|fitv|no_fit] "
    "[--aspect keep|square|free [--vertical_dpi D]] [--filter 0..5] [--settings FILE] [--profile NAME] FIRST_VIEW FIRST_OUT";

lenticular::PixelAspectOption option_of(const std::string& text) {
  if (text == "keep") return lenticular::PixelAspectOption::KeepOriginal;
  if (text == "square") return lenticular::PixelAspectOption::MakeSquare;
  if (text == "free") return lenticular::PixelAspectOption::FreeChange;
  throw cli::UsageError("Option --aspect must be keep, square or free, not \"" + text + "\"");
}

int run(const cli::Args& args) {
  const lenticular::PixelAspectOption option = option_of(args.text("aspect", "keep"));
  // The form's lpi factor default and hints depend on the views and the picture, so the
  // form is read once for the picture and again with the defaults those give.
  lenticular::ResizeFacts placeholder;
  placeholder.max_lpi_factor = 1;
  const lenticular::FormTable options_table = lenticular::resize_table("", false, placeholder, option);
  cli::allow_form_options(args, options_table, {"aspect", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  const imaging::Filter filter = cli::filter_option(args);
  lenticular::ResizeSettings settings = lenticular::resize_settings(
      cli::form_settings(lenticular::resize_table("", false, placeholder, option), args), option, filter);

  const cli::InputSequence input = cli::open_input_sequence(in);
  const int nph = input.first.width, npv = input.first.height;
  lenticular::Picture picture;
  picture.PAR = input.PAR;
  picture = lenticular::redefined_picture(picture, settings, nph, npv);
  const lenticular::ResizeFacts facts = lenticular::resize_facts(nph, npv, picture);
  settings = lenticular::resize_settings(
      cli::form_settings(lenticular::resize_table("", false, facts, option), args), option, filter);
  if (facts.oversampling)
    std::cerr << lenticular::oversampling_title << ": " << lenticular::oversampling_text << "\n";
  const lenticular::ResizePlan plan = lenticular::resize_plan(facts, picture, settings);

  std::cout << "Picture " << lenticular::format_decimal(*picture.width) << " × "
            << lenticular::format_decimal(*picture.height) << " mm, "
            << lenticular::format_decimal(lenticular::round_half_even(facts.nol, 2)) << " lenses\n"
            << "lpi factor " << lenticular::format_decimal(settings.lpi_factor) << " (" << facts.lpi_factor_hint()
            << ")\nVertical dpi (" << facts.vertical_dpi_hint() << ")\n";
  const auto files = cli::stream_output_sequence(
      out, input, filter, lenticular::each_view_once(input.paths.size()),
      [&](std::size_t, const imaging::Image& view) { return imaging::resize(view, plan.width, plan.height, filter); },
      plan.PAR);
  std::cout << "Resized " << files.size() << " views to " << plan.width << " × " << plan.height << ", PAR "
            << plan.PAR.text() << "\n";
  return 0;
}

std::string help() {
  lenticular::ResizeFacts placeholder;
  placeholder.max_lpi_factor = 1;
  return cli::form_options_help(
             lenticular::resize_table("", false, placeholder, lenticular::PixelAspectOption::FreeChange)) +
         "  --aspect  the pixel aspect: keep (as the views), square, free (with --vertical_dpi) [keep]\n"
         "  (the lpi factor defaults, as in the form, from the views' pixels per lens)\n" +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence resize", usage, run, help});
