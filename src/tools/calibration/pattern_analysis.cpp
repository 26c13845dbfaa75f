// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a scan of a few hundred megapixels and sampling its bands takes a while, so both
// run off the GUI thread; the work area is left as it was until the table replaces it.
#include "tools/calibration/pattern_analysis.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "lenticular/calibration/printer_analysis.h"
#include "lenticular/settings/paths_file.h"
#include "tools/calibration/calibration_help.h"
#include "tools/calibration/test_tool.h"

namespace tools {

namespace {

QLabel* table_cell(const std::string& text) {
  auto* cell = new QLabel(QString::fromStdString(text));
  // A solid 1-pixel border with 5 pixels between it and the text, filling the grid cell.
  cell->setStyleSheet("QLabel { border: 1px solid black; padding: 5px; }");
  cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  cell->setAlignment(Qt::AlignCenter);
  return cell;
}

/// The result table: the scan's name, the headers, one row per graded band and "OK".
void display_table(app::Data& data, const lenticular::PrinterAnalysis& result) {
  app::clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  frame->setObjectName("printer_analysis");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(10, 5, 10, 10);
  grid->setSpacing(0);
  auto* title = new QLabel(QString::fromStdString(result.scan_name));
  title->setObjectName("scan_name");
  title->setContentsMargins(5, 10, 5, 10);
  title->setAlignment(Qt::AlignCenter);
  grid->addWidget(title, 0, 0, 1, 3);
  int row = 1;
  for (int column = 0; column < 3; ++column)
    grid->addWidget(table_cell(lenticular::analysis_table_headers[column]), row, column);
  for (const lenticular::BandGrade& band : result.rows) {
    ++row;
    const std::vector<std::string> cells = lenticular::analysis_table_cells(band);
    for (int column = 0; column < 3; ++column) grid->addWidget(table_cell(cells[column]), row, column);
  }
  auto* ok = new QPushButton("OK");
  grid->addWidget(ok, row + 1, 0, 1, 3);
  grid->setRowMinimumHeight(row + 1, ok->sizeHint().height() + 10);
  // The table took the work area for a while: the views come back with "OK".
  QObject::connect(ok, &QPushButton::clicked, frame, [&data] { app::cancel_actions(data); });
}

}  // namespace

void pattern_analysis(app::Data& data) {
  lenticular::FormTable table = lenticular::printer_analysis_table(data.OS.toStdString());
  table.params.help_text = printer_pattern_analysis_help();
  const auto settings = test_form(data, "Printer analysis", std::move(table), lenticular::printer_analysis_settings);
  if (!settings) return;

  app::FileRequest request;
  request.title = "Open scan";
  request.initialdir = QString::fromStdString(data.paths["in"]);
  request.filetypes = {{"Graphics files", {"*.tif", "*.tiff"}}, {"All files", {"*"}}};
  request.defaultextension = ".tif";
  const QString chosen = data.dialogs->open_file(request);
  if (chosen.isEmpty()) return;
  const std::filesystem::path scan = chosen.toStdString();
  data.paths["in"] = scan.string();
  lenticular::savepaths(data.paths, data.paths_file);

  // Nothing is cleared before the table: a scan that cannot be analysed leaves the work
  // area as it was.
  const auto result = run_test_work(
      data,
      [&scan, &settings](imaging::Progress& progress) {
        return lenticular::analyse_printer_scan_file(scan, *settings, progress);
      },
      false, "Scan error");
  if (!result) return;
  display_table(data, *result);
  app::record_output(data, "Printer analysis");
}

}  // namespace tools
