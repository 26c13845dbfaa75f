// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch pitch-pattern: the pitch calibration pattern, saved at the printing density
// in both directions as the window's Save button does. The "Note" enlargements go to
// standard error; the pattern is still made, as in the window.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "cli/titled_errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "lenticular/calibration/pitch_pattern.h"

namespace {

// The run function turns the command line into pattern settings, has the library make the picture
// and writes it with the densities the pattern reports. One form table decides which form options
// are accepted, how they are read and what the help says about them; order, date and o are handled
// here on top of it. The option and output checks come first, so a bad order stops the command
// before the pattern is computed.
constexpr const char* usage =
    "pitch-pattern --ppi PPI --patternw MM --patternh MM --center_lpi LPI [--marginh MM] [--scale S] "
    "[--comment TEXT] [--theme bright|dark] [--mode edge|center] [--contrast high|low] [--order 0..5] "
    "[--date DD/MM/YYYY] [--settings FILE] [--profile NAME] -o OUT";

int run_pitch_pattern(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::pitch_pattern_table();
  cli::allow_form_options(args, table, {"order", "date", "o"});
  const std::filesystem::path out = cli::output_option(args);
  lenticular::PitchPatternSettings settings =
      lenticular::pitch_pattern_settings(cli::form_settings(table, args));
  // Without --order the spline order is 1. Both 0 and 5 pass; 6 or -1 ends in a usage error before
  // the value is narrowed to int.
  const long long order = args.whole("order").value_or(1);
  if (order < 0 || order > 5) throw cli::UsageError("Option --order must be 0 to 5");
  settings.warp_interpolation = static_cast<int>(order);
  settings.date = args.text("date");
  imaging::check_file_resolution(out, imaging::Resolution{settings.ppi, settings.ppi});

  // The lambda ends the progress object's life with the computation, so its destructor has run
  // before the notes are printed.
  const lenticular::PitchPattern pattern = [&] {
    cli::TerminalProgress progress(args);
    return lenticular::make_pitch_pattern(settings, progress);
  }();
  for (const lenticular::ToolMessage& note : pattern.notes)
    std::cerr << "korvane-batch pitch-pattern: " << note.title << ": " << note.text << "\n";
  // The densities come from the finished pattern, which has one for each direction, and not from
  // the requested ppi.
  cli::write_output_image(out, pattern.image, imaging::Resolution{pattern.hppi, pattern.vppi});
  return 0;
}

std::string help() {
  return cli::form_options_help(lenticular::pitch_pattern_table()) +
         "  --order  the \"Warp interpolation\" preference: spline order 0 to 5 [1]\n"
         "  --date  the date in the header, DD/MM/YYYY [today]\n" +
         cli::output_option_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"pitch-pattern", usage, cli::titled(run_pitch_pattern), help});
