// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch ghost-pattern: the de-ghost test pattern, interlaced as the interlace tool
// does with the pattern's pre-filled record and saved with the print's two densities.
// The "Warning" and "Processing error" messages of the tool go to standard error; the
// pattern is still made, as in the window.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/titled_errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "lenticular/calibration/ghost_pattern.h"

namespace {

constexpr const char* usage =
    "ghost-pattern --hppi PPI --vppi PPI --lpic LPI [--nim N] [--nsp N] [--gmin G] [--dg G] "
    "[--pattern-type BOW|WOB] [--filter 0..5] [--settings FILE] [--profile NAME] -o OUT";

int run_ghost_pattern(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::ghost_pattern_table();
  cli::allow_form_options(args, table, {"filter", "o"});
  const std::filesystem::path out = cli::output_option(args);
  const imaging::Filter filter = cli::filter_option(args);

  const lenticular::GhostPatternSettings settings =
      lenticular::ghost_pattern_settings(cli::form_settings(table, args));
  imaging::check_file_resolution(out, imaging::Resolution{settings.hppi, settings.vppi});
  const lenticular::GhostPattern pattern = lenticular::make_deghost_pattern(settings);
  for (const lenticular::ToolMessage& message : pattern.messages)
    std::cerr << "korvane-batch ghost-pattern: " << message.title << ": " << message.text << "\n";
  const lenticular::InterlacedPrint print = lenticular::interlace_ghost_pattern(pattern, filter);
  cli::write_output_image(out, print.image, print.resolution);
  return 0;
}

std::string help() {
  return cli::form_options_help(lenticular::ghost_pattern_table()) + cli::filter_option_help + cli::output_option_help;
}

}  // namespace

KORVANE_BATCH_COMMAND({"ghost-pattern", usage, cli::titled(run_ghost_pattern), help});
