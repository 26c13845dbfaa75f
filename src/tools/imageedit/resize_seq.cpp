// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence stays on show while the user picks the pixel-aspect option and fills the
// form. Everything the form implies (the picture it defines, the new size) is computed
// before anything changes, so a refused value or a size the views cannot take leaves the
// sequence and the picture as they were.
#include "tools/imageedit/resize_seq.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "forms/job.h"
#include "lenticular/imageedit/resize.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/imageedit/apply_views.h"

namespace tools {

namespace {

using lenticular::PixelAspectOption;

/// The pixel-aspect option window: the chosen option once "Submit" closed it; nothing when
/// "Cancel" closed it (the views are shown again) or it was taken off the work area.
std::optional<PixelAspectOption> ask_pixel_aspect_option(app::Data& data) {
  QFrame* frame = data.bc->get_frame();
  frame->setObjectName("pixel_aspect");
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(new QLabel("Choose pixel aspect ratio option"));
  auto* group = new QButtonGroup(frame);
  for (PixelAspectOption option :
       {PixelAspectOption::KeepOriginal, PixelAspectOption::MakeSquare, PixelAspectOption::FreeChange}) {
    auto* radio = new QRadioButton(lenticular::pixel_aspect_option_label(option));
    radio->setChecked(option == PixelAspectOption::KeepOriginal);
    group->addButton(radio, static_cast<int>(option));
    layout->addWidget(radio);
  }
  auto* submit = new QPushButton("Submit");
  auto* help = new QPushButton("Help");
  auto* cancel = new QPushButton("Cancel");
  layout->addWidget(submit);
  layout->addWidget(help);
  layout->addWidget(cancel);
  QObject::connect(submit, &QPushButton::clicked, frame,
                   [&data, frame] { data.waits.end(frame, app::WaitResult::submitted); });
  QObject::connect(help, &QPushButton::clicked, frame, [&data] { app::disp_text(data, resize_help()); });
  QObject::connect(cancel, &QPushButton::clicked, frame,
                   [&data, frame] { data.waits.end(frame, app::WaitResult::cancelled); });

  QPointer<QFrame> guard(frame);
  const app::WaitResult how = data.waits.wait_for(frame);
  if (!guard) return std::nullopt;
  if (how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return std::nullopt;
  }
  if (how != app::WaitResult::submitted) return std::nullopt;
  const auto chosen = static_cast<PixelAspectOption>(group->checkedId());
  delete guard.data();
  return chosen;
}

}  // namespace

void resize_seq(app::Data& data) {
  data.logging.info("Resize tool launched");
  data.general.clear_on_new = false;
  app::start_new(data);
  data.softname = "Resize";
  data.logging.info((data.softname + " launched").toStdString());
  try {
    data.paths = lenticular::openpaths(data.paths, data.paths_file);
  } catch (const std::exception& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));  // the folders remembered so far still serve
  }

  const imaging::Image& first = data.active_seq.front();
  const int nph = first.width(), npv = first.height();
  lenticular::ResizeFacts facts;
  try {
    facts = lenticular::resize_facts(nph, npv, data.picture);
  } catch (const lenticular::ResizeError& e) {
    report_failure(data, e);
    return;
  }

  const std::optional<PixelAspectOption> option = ask_pixel_aspect_option(data);
  if (!option) return;
  if (facts.oversampling) data.dialogs->info(lenticular::oversampling_title, lenticular::oversampling_text);
  lenticular::FormTable table = lenticular::resize_table(
      data.OS.toStdString(), data.preferences.Length_units == "inch", facts, *option);
  table.params.help_text = resize_help();
  const imaging::Filter filter = lenticular::resize_filter(data.preferences);
  lenticular::Picture picture;
  lenticular::ResizePlan plan;
  // What the plan refuses keeps the form open with the message.
  const auto job = forms::Job::run(data, std::move(table), [&](const forms::Job& form) {
    const lenticular::ResizeSettings settings = lenticular::resize_settings(form.settings_converted(), *option, filter);
    picture = lenticular::redefined_picture(data.picture, settings, nph, npv);
    plan = lenticular::resize_plan(facts, picture, settings);
  });
  if (!job->submitted || !job->get_settings(data)) return;
  std::optional<imaging::Sequence> resized =
      compute_views(data, "Resizing...", [&views = data.active_seq, plan, filter](imaging::Progress& report) {
        return lenticular::resize_sequence(views, plan, filter, report);
      });
  if (!resized) return;
  picture.PAR = plan.PAR;
  app::processed_actions(data, {.name = "Resize", .views = std::move(*resized), .picture = picture});
}

}  // namespace tools
