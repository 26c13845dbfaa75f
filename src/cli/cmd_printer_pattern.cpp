// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch printer-pattern: the printer resolution pattern, saved at the printing
// density in both directions as the window's Save button does.
#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/titled_errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "lenticular/calibration/printer_pattern.h"

namespace {

// The run function reads the form options into settings, makes the pattern from them and writes it
// with pden as the resolution in both directions. The same form table feeds the option check, the
// settings and the help, so the three stay in step; only o is added by hand.
constexpr const char* usage =
    "printer-pattern --pden PPI --lpic LPI --max_nim N --nim_increment N [--settings FILE] [--profile NAME] -o OUT";

int run_printer_pattern(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::printer_pattern_table();
  cli::allow_form_options(args, table, {"o"});
  const std::filesystem::path out = cli::output_option(args);
  const lenticular::PrinterPatternSettings settings =
      lenticular::printer_pattern_settings(cli::form_settings(table, args));
  // The output's ability to hold the resolution is tested before the pattern is made. The pair
  // must stay the same as the one given to the write below.
  imaging::check_file_resolution(out, imaging::Resolution{settings.pden, settings.pden});
  const imaging::Image pattern = lenticular::make_printer_pattern(settings);
  cli::write_output_image(out, pattern, imaging::Resolution{settings.pden, settings.pden});
  return 0;
}

std::string help() { return cli::form_options_help(lenticular::printer_pattern_table()) + cli::output_option_help; }

}  // namespace

KORVANE_BATCH_COMMAND({"printer-pattern", usage, cli::titled(run_printer_pattern), help});
