// SPDX-License-Identifier: GPL-3.0-or-later
// Choose main image: the viewer with "Set as main image", "Help" and "Cancel" below it.
#include "tools/seqedit/choose_main.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "lenticular/seqedit/choose_main.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

// Runs as one blocking call: it builds the viewer, waits until a button ends that wait, then reads
// the slider and has the views reordered. Cancel and a failed reorder both finish through
// cancel_actions, while an abandoned wait returns without it.
void choose_main(app::Data& data) {
  data.logging.info("Choose main tool launched");
  app::start_new(data);
  auto* viewer = new app::SeqWithSlider(data, data.active_seq, 0, 50, data.picture.PAR.value);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(5, 0, 5, 0);  // off the frame's edges, as in the other viewer panels
  row->setSpacing(5);
  auto* set = new QPushButton("Set as main image");
  QPushButton* help = char_button("Help", 10);
  QPushButton* cancel = char_button("Cancel", 10);
  row->addWidget(set);
  row->addStretch();
  row->addWidget(help);
  row->addStretch();
  row->addWidget(cancel);
  viewer->grid()->addLayout(row, 2, 0);
  // The viewer is also the context object, so Qt drops the connection when it is destroyed and the
  // captured pointer is not used afterwards.
  QObject::connect(set, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, app::WaitResult::submitted); });
  QObject::connect(help, &QPushButton::clicked, viewer,
                   [&data] { app::disp_text(data, choose_main_help()); });
  QObject::connect(cancel, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, app::WaitResult::cancelled); });

  // Turns null if the viewer is destroyed during the wait, which the raw pointer cannot show.
  QPointer<app::SeqWithSlider> guard(viewer);
  const app::WaitResult how = data.waits.wait_for(viewer);
  // Must come before the slider is read below, since that needs a live viewer.
  if (how == app::WaitResult::abandoned || !guard) return;
  if (how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return;
  }
  const lenticular::MainImageSettings settings{viewer->slider->value()};
  // Declared outside the try so the result outlives it; both catch paths return, so only a
  // completed reorder is handed on.
  imaging::Sequence ordered;
  try {
    const imaging::Sequence& views = data.active_seq;
    ordered = app::run_long_work(
        data, {}, [&](imaging::Progress&) { return lenticular::choose_main(views, settings); });
  } catch (const std::exception& error) {
    report_error(data, error);
    app::cancel_actions(data);
    return;
  }
  app::processed_actions(data, "Main image set", std::move(ordered));
}

}  // namespace tools
