// SPDX-License-Identifier: GPL-3.0-or-later
// Truncate: the viewer with the set buttons, their numbers and the "Done" control below
// it. The order of the two numbers is checked by the core when "Done" is pressed; a wrong
// order is reported and the panel stays open with what was set.
#include "tools/seqedit/truncate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "lenticular/seqedit/truncate.h"
#include "lenticular/sequence/sequence_files.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

/// "Done" is a raised label that answers a left click, not a push button.
QLabel* done_control(const app::Data& data) {
  auto* done = new QLabel("  Done  ");
  done->setObjectName("done");
  done->setFrameStyle(QFrame::Panel | QFrame::Raised);
  done->setLineWidth(2);
  done->setAutoFillBackground(true);
  done->setStyleSheet("QLabel#done { background: " + data.system_bg + "; padding: 4px; }");
  return done;
}

}  // namespace

void truncate_sequence(app::Data& data) {
  data.logging.info("Truncate tool launched");
  app::start_new(data);
  auto* viewer = new app::SeqWithSlider(data, data.active_seq, 0, 50, data.picture.PAR.value);
  lenticular::TruncateSettings settings{1, static_cast<int>(data.active_seq.size())};

  auto* row = new QHBoxLayout;
  row->setContentsMargins(5, 0, 5, 0);  // off the frame's edges, as in the other viewer panels
  row->setSpacing(5);
  auto* set_first = new QPushButton("Set first image");
  auto* first = new QLabel(QString::number(settings.first));
  first->setObjectName("first");
  auto* set_last = new QPushButton("Set last image");
  auto* last = new QLabel(QString::number(settings.last));
  last->setObjectName("last");
  QLabel* done = done_control(data);
  auto* help = new QPushButton("Help");
  auto* cancel = new QPushButton("Cancel");
  // Room for the largest view number, so setting one does not move the row.
  for (QLabel* number : {first, last})
    number->setMinimumWidth(char_width(number, static_cast<int>(QString::number(settings.last).size())));
  row->addWidget(set_first);
  row->addWidget(first);
  row->addWidget(new QLabel("     "));
  row->addWidget(set_last);
  row->addWidget(last);
  row->addWidget(new QLabel("     "));
  row->addWidget(done);
  row->addSpacing(20);
  row->addWidget(help);
  row->addSpacing(20);
  row->addWidget(cancel);
  row->addStretch();
  viewer->grid()->addLayout(row, 2, 0);

  QObject::connect(set_first, &QPushButton::clicked, viewer, [viewer, first, &settings] {
    settings.first = viewer->slider->value();
    first->setText(QString::number(settings.first));
  });
  QObject::connect(set_last, &QPushButton::clicked, viewer, [viewer, last, &settings] {
    settings.last = viewer->slider->value();
    last->setText(QString::number(settings.last));
  });
  on_left_click(done, [&data, viewer](QPoint) { data.waits.end(viewer, app::WaitResult::submitted); });
  QObject::connect(help, &QPushButton::clicked, viewer, [&data] { app::disp_text(data, truncate_help()); });
  QObject::connect(cancel, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, app::WaitResult::cancelled); });

  QPointer<app::SeqWithSlider> guard(viewer);
  imaging::Sequence kept;
  for (;;) {
    const app::WaitResult how = data.waits.wait_for(viewer);
    if (how == app::WaitResult::abandoned || !guard) return;
    if (how == app::WaitResult::cancelled) {
      app::cancel_actions(data);
      return;
    }
    try {
      const imaging::Sequence& views = data.active_seq;
      kept = app::run_long_work(
          data, {}, [&](imaging::Progress&) { return lenticular::truncate_sequence(views, settings); });
      break;
    } catch (const lenticular::SequenceError& error) {
      // The control stays pressed while the message is up, then the panel goes on.
      done->setFrameShadow(QFrame::Sunken);
      report_error(data, error);
      if (!guard) return;
      done->setFrameShadow(QFrame::Raised);
    }
  }
  app::processed_actions(data, "Truncated", std::move(kept));
}

}  // namespace tools
