// SPDX-License-Identifier: GPL-3.0-or-later
// The result lines come whole from the domain library (which parses the entries as typed),
// so the panel only passes texts along.
#include "tools/calibration/lens_calculator.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "lenticular/calibration/lens_calculators.h"
#include "tools/calibration/calibration_help.h"

namespace tools {

namespace {

// Builds both calculator panels from one description: panel_of supplies the labels, defaults and
// computation, and calculators turns them into widgets the same way for either type. The typed
// texts go to the computation in entry order and come back as finished lines, one per result
// label. After calculators returns, the signal connections alone keep the panel working.
struct Entry {
  const char* key;
  const char* label;
  const char* value;
};

// The order of entries is a contract: results receives the typed texts in that order, while
// result_lines fixes how many labels are made for the lines it returns.
struct CalculatorPanel {
  std::vector<Entry> entries;
  int label_width = 0;  // characters
  std::size_t result_lines = 0;
  std::function<std::vector<std::string>(const std::vector<std::string>&)> results;
  std::function<std::string()> help;
};

// The lambdas read v by position, so v[0] is the first entry listed. Adding, removing or moving an
// entry needs the same change in the indices, as nothing here checks the vector's length.
CalculatorPanel panel_of(Calculator type) {
  if (type == Calculator::angles)
    return {
        {{"n", "Index of refraction", "1.5"},
         {"t", "Lens thickness (mm)", "2"},
         {"lpi", "Lenticules density (1/inch)", "40"}},
        22,
        2,
        [](const std::vector<std::string>& v) { return lenticular::angles_result_lines(v[0], v[1], v[2]); },
        angles_calculator_help};
  return {{{"n", "Index of refraction", "1.5"},
           {"t", "Lens thickness (length units)", "2"},
           {"V", "Viewing distance (length units)", "1000"},
           {"dVoV", "Relative change in viewing distance", "0.1"}},
          28,
          1,
          [](const std::vector<std::string>& v) {
            return lenticular::calibration_result_lines(v[0], v[1], v[2], v[3]);
          },
          calibration_calculator_help};
}

}  // namespace

void calculators(app::Data& data, Calculator type) {
  const CalculatorPanel panel = panel_of(type);
  app::clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  frame->setObjectName(type == Calculator::angles ? "angles_calculator" : "calibration_calculator");
  frame->raise();
  // Widths are counted in characters and scaled by the width of a zero: at 8 pixels, 22 characters
  // ask for 176 pixels.
  const int char_width = frame->fontMetrics().horizontalAdvance('0');

  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(5);
  for (const char* line :
       {"Refractive indices of common materials used for lenticular print", "range from 1.49 to 1.60."}) {
    auto* info = new QLabel(line);
    info->setMinimumWidth(30 * char_width);
    outer->addWidget(info);
  }

  auto* grid = new QGridLayout;
  grid->setSpacing(5);
  std::vector<QLineEdit*> entries;
  for (const Entry& e : panel.entries) {
    auto* label = new QLabel(e.label);
    label->setMinimumWidth(panel.label_width * char_width);
    auto* entry = new QLineEdit(e.value);
    entry->setObjectName(e.key);
    entry->setFixedWidth(5 * char_width + 12);
    // The row is the number of entries stored so far, so push_back must follow both addWidget
    // calls.
    grid->addWidget(label, static_cast<int>(entries.size()), 0);
    grid->addWidget(entry, static_cast<int>(entries.size()), 1, Qt::AlignLeft);
    entries.push_back(entry);
  }
  grid->setColumnStretch(2, 1);
  outer->addLayout(grid);

  std::vector<QLabel*> results;
  for (std::size_t i = 0; i < panel.result_lines; ++i) {
    auto* line = new QLabel;
    line->setObjectName(QString("result%1").arg(i));
    outer->addWidget(line);
    results.push_back(line);
  }
  // Captured by value because the lambda outlives this call; the connections take frame as
  // context, so they end with the widgets it holds.
  const auto recompute = [entries, results, compute = panel.results] {
    std::vector<std::string> texts;
    for (const QLineEdit* entry : entries) texts.push_back(entry->text().toStdString());
    const std::vector<std::string> lines = compute(texts);
    // Runs over the labels, not the lines: a label without a line is blanked, so no old result
    // lingers.
    for (std::size_t i = 0; i < results.size(); ++i)
      results[i]->setText(i < lines.size() ? QString::fromStdString(lines[i]) : QString());
  };
  for (QLineEdit* entry : entries) QObject::connect(entry, &QLineEdit::textChanged, frame, recompute);
  // The defaults were set before the connections existed, so the first results must be computed
  // here.
  recompute();

  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton("Help");
  auto* done = new QPushButton("Done");
  buttons->addWidget(help);
  buttons->addStretch();
  buttons->addWidget(done);
  outer->addLayout(buttons);
  QObject::connect(help, &QPushButton::clicked, frame,
                   [&data, text = panel.help] { app::disp_text(data, text()); });
  // The calculator took the work area for a while: the views come back when it is done.
  QObject::connect(done, &QPushButton::clicked, frame, [&data] { app::cancel_actions(data); });
}

}  // namespace tools
