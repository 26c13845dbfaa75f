// SPDX-License-Identifier: GPL-3.0-or-later
// The partial entry appears only while "Partial: compute only" is chosen, so "Submit" is
// never held back by an entry the user cannot see.
#include "tools/seqedit/interpolate_intro.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/text_window.h"
#include "forms/highlight.h"
#include "lenticular/seqedit/interpolate_plan.h"
#include "lenticular/seqedit/interpolate_time.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

// Builds the intro window, waits on its frame and turns the final state of the widgets into an
// IntroChoice. The radio buttons and the entry feed one refresh step, which decides whether
// "Submit" can be pressed. "Submit" and "Abort" only end the wait; the code after it reads the
// choice and deletes the frame. The widgets belong to that frame, so they must be read before it
// goes.
QLabel* bold_label(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

std::optional<IntroChoice> interpolation_intro(app::Data& data, const std::string& info, bool resumed,
                                               long long n) {
  QFrame* frame = data.bc->get_frame();
  frame->setObjectName("interpolation_intro");
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  layout->addWidget(bold_label("Set the number of frames to compute"));
  auto* text = new QLabel(QString::fromStdString(info));
  text->setObjectName("information");
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Measured in digits of the label's own font, so the wrapped text keeps about the same line
  // length at any font size.
  text->setMinimumWidth(text->fontMetrics().horizontalAdvance('0') * 72);
  layout->addWidget(text);

  auto* all = new QRadioButton(resumed ? "Compute all remaining frames" : "Compute all frames");
  auto* partial = new QRadioButton("Partial: compute only");
  // The group is exclusive, so choosing either button unchecks the other, and the toggled signal
  // of `partial` reports changes in both directions.
  auto* group = new QButtonGroup(frame);
  group->addButton(all);
  group->addButton(partial);
  all->setChecked(true);
  layout->addWidget(all);

  auto* partial_row = new QHBoxLayout;
  partial_row->setSpacing(4);
  partial_row->addWidget(partial);
  auto* entry = new QLineEdit;
  entry->setObjectName("partial");
  entry->setFixedWidth(entry->fontMetrics().horizontalAdvance('0') * 5 + 12);
  QFrame* highlight = forms::highlight_frame(entry);
  highlight->setObjectName("highlight_partial");
  // The red border hugs the short entry instead of taking a share of the row.
  highlight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* out_of = new QLabel(QString::fromStdString(lenticular::partial_label(n)));
  partial_row->addWidget(highlight);
  partial_row->addWidget(out_of);
  partial_row->addStretch();
  // The starting state is set by hand to match "all" being checked: the toggled handler is
  // connected further down and does not run for it.
  highlight->hide();
  out_of->hide();
  layout->addLayout(partial_row);

  auto* buttons = new QHBoxLayout;
  auto* submit = new QPushButton("Submit");
  // A resumed job comes here without the form, so the window has its own Help.
  auto* help = new QPushButton("Help");
  auto* abort = new QPushButton("Abort");
  buttons->addWidget(submit);
  buttons->addStretch();
  buttons->addWidget(help);
  buttons->addWidget(abort);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  // Copies the widget pointers, not the locals by reference. Text without a valid count disables
  // "Submit" only while "all" is unchecked.
  auto refresh = [=] {
    const bool counted = lenticular::partial_count(entry->text().toStdString()).has_value();
    forms::set_highlight(highlight, !counted);
    submit->setEnabled(all->isChecked() || counted);
  };
  QObject::connect(entry, &QLineEdit::textChanged, frame, refresh);
  // Clearing the entry when the partial choice is left discards the old count, so choosing it
  // again starts from an empty field. The focus comes last, once the entry is visible.
  QObject::connect(partial, &QRadioButton::toggled, frame, [=](bool on) {
    if (!on) entry->clear();
    highlight->setVisible(on);
    out_of->setVisible(on);
    refresh();
    if (on) entry->setFocus();
  });
  // With `frame` as the context object, the connection ends when the frame is destroyed.
  QObject::connect(submit, &QPushButton::clicked, frame,
                   [&data, frame] { data.waits.end(frame, app::WaitResult::submitted); });
  QObject::connect(help, &QPushButton::clicked, frame, [&data] { app::disp_text(data, interpolate_help()); });
  QObject::connect(abort, &QPushButton::clicked, frame,
                   [&data, frame] { data.waits.end(frame, app::WaitResult::cancelled); });

  // The frame can be destroyed during the wait; the guard then turns null, and neither the frame
  // nor its widgets may be touched.
  QPointer<QFrame> guard(frame);
  const app::WaitResult how = data.waits.wait_for(frame);
  if (how == app::WaitResult::abandoned || !guard) return std::nullopt;
  IntroChoice choice;
  // Read before the delete, which destroys both widgets. The cancelled check follows the delete so
  // that "Abort" removes the frame too.
  if (partial->isChecked()) choice.partial = lenticular::partial_count(entry->text().toStdString());
  delete guard.data();
  if (how == app::WaitResult::cancelled) return std::nullopt;
  return choice;
}

}  // namespace tools
