// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch analyse-printer: grades the scan of a printer resolution pattern and
// prints the result table (number of images, extinction, grade), as the window shows it.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/titled_errors.h"
#include "lenticular/calibration/printer_analysis.h"

namespace {

constexpr const char* usage = "analyse-printer --pden PPI [--sden PPI] [--settings FILE] [--profile NAME] SCAN";

// One form table serves both to check the option names and to read the settings, so the two cannot
// disagree. Errors leave as exceptions; 0 is returned only after the whole table is printed.
int run_analyse_printer(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::printer_analysis_table();
  cli::allow_form_options(args, table);
  // Checked before the settings are read and the scan is analysed, so a missing or second file
  // name stops the command early.
  if (args.positional().size() != 1) throw cli::UsageError("Give the scan file");
  const lenticular::PrinterAnalysisSettings settings =
      lenticular::printer_analysis_settings(cli::form_settings(table, args));

  const lenticular::PrinterAnalysis result =
      lenticular::analyse_printer_scan_file(args.positional()[0], settings);

  // The headers go in as the first row, so they count towards the column widths and are padded
  // like the grades below them.
  std::vector<std::vector<std::string>> rows{lenticular::analysis_table_headers};
  for (const lenticular::BandGrade& row : result.rows) rows.push_back(lenticular::analysis_table_cells(row));
  std::vector<std::size_t> widths(3, 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < 3; ++c) widths[c] = std::max(widths[c], row[c].size());
  std::cout << result.scan_name << "\n";
  for (const auto& row : rows) {
    std::string line;
    // The first two columns are padded to their widest cell plus two spaces: with a width of 6, a
    // cell of 2 characters gets 6 spaces. The last column gets none, so lines carry no padding at
    // the end.
    for (std::size_t c = 0; c < 3; ++c)
      line += row[c] + std::string(c < 2 ? widths[c] - row[c].size() + 2 : 0, ' ');
    std::cout << line << "\n";
  }
  return 0;
}

std::string help() {
  return cli::form_options_help(lenticular::printer_analysis_table()) +
         "  SCAN  the scan of the printed printer pattern (TIFF, read as grey)\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"analyse-printer", usage, cli::titled(run_analyse_printer), help});
