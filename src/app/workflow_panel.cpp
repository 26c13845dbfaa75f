// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/workflow_panel.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/data.h"
#include "app/tool_registry.h"

namespace app {

namespace {

QLabel* make_label(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The label of a list that stays in view: the step on show, the newest output.
constexpr char keep_in_view_property[] = "keep_in_view";

/// Scrolls the list to its label that stays in view, once the list is laid out (new labels
/// have no place before), and again whenever its range changes, so the label stays in view
/// however the panel's room is shared out after it.
void keep_in_view(QScrollArea* area) {
  QTimer::singleShot(0, area, [area] {
    for (QLabel* label : area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->property(keep_in_view_property).toBool()) area->ensureWidgetVisible(label, 0, 20);
  });
}

/// A list that scrolls when it is longer than its room: a column of word-wrapped labels.
QScrollArea* make_list(QWidget* parent, const QString& name) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFocusPolicy(Qt::NoFocus);
  area->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  column->addStretch(1);
  area->setWidget(content);
  QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, [area] { keep_in_view(area); });
  return area;
}

/// Empties a list and returns its column, ready for new labels (before the stretch).
QVBoxLayout* emptied(QScrollArea* area) {
  auto* column = static_cast<QVBoxLayout*>(area->widget()->layout());
  for (QLabel* label : area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    column->removeWidget(label);
    delete label;
  }
  return column;
}

QLabel* list_label(QScrollArea* area, const QString& name, const QString& text, const QString& style) {
  QLabel* label = make_label(area->widget(), name, text);
  label->setWordWrap(true);
  label->setContentsMargins(4, 1, 2, 1);
  label->setStyleSheet(style);
  auto* column = static_cast<QVBoxLayout*>(area->widget()->layout());
  column->insertWidget(column->count() - 1, label);
  return label;
}

const char* place_name(lenticular::StepPlace place) {
  switch (place) {
    case lenticular::StepPlace::done:
      return "done";
    case lenticular::StepPlace::current:
      return "current";
    case lenticular::StepPlace::undone:
      return "undone";
  }
  return "done";
}

/// The state on show stands out with a bar at its left; undone steps are grey until a new
/// step replaces them; the line where older steps were let go is grey and slanted.
QString place_style(lenticular::StepPlace place) {
  switch (place) {
    case lenticular::StepPlace::done:
      return "QLabel { border-left: 3px solid transparent; }";
    case lenticular::StepPlace::current:
      return "QLabel { font-weight: bold; background: #dce6f2; border-left: 3px solid #3a6ea5; }";
    case lenticular::StepPlace::undone:
      return "QLabel { color: #8c8c8c; border-left: 3px solid transparent; }";
  }
  return {};
}

void draw_steps(Data& data, QScrollArea* area) {
  emptied(area);
  if (const std::size_t gone = data.history.let_go(); gone > 0)
    list_label(area, "let_go",
               QString("%1 older step%2 let go to save memory; Undo stops at the next one")
                   .arg(gone)
                   .arg(gone == 1 ? "" : "s"),
               "QLabel { color: #8c8c8c; font-style: italic; }");
  for (const lenticular::HistoryEntry& entry : data.history.entries()) {
    QLabel* label = list_label(area, "step", QString::fromStdString(entry.step), place_style(entry.place));
    label->setProperty("place", place_name(entry.place));
    label->setProperty(keep_in_view_property, entry.place == lenticular::StepPlace::current);
  }
  keep_in_view(area);
}

void draw_outputs(Data& data, QScrollArea* area, QLabel* header) {
  emptied(area);
  // A file name is one word, which cannot wrap: a long one loses its middle, and the whole
  // path shows as the tip.
  const int name_room = data.workflow_frame_width - 2 * data.workflow_frame->frameWidth() - 30;
  QLabel* label = nullptr;
  for (const lenticular::Output& output : data.outputs) {
    label = list_label(area, "output", QString::fromStdString(output.name), {});
    if (output.file.empty()) continue;
    const QString name = QString::fromStdString(output.file.filename().string());
    label->setText(label->text() + "\n  " + label->fontMetrics().elidedText(name, Qt::ElideMiddle, name_room));
    label->setToolTip(QString::fromStdString(output.file.string()));
  }
  if (label) label->setProperty(keep_in_view_property, true);
  header->setVisible(!data.outputs.empty());
  area->setVisible(!data.outputs.empty());
  keep_in_view(area);
}

QPushButton* make_button(Data& data, QWidget* panel, const char* name, const QString& text) {
  auto* button = new QPushButton(text, panel);
  button->setObjectName(name);
  button->setEnabled(false);
  // A button of this panel never holds the keyboard, so Space or Return meant for a view
  // or a tool's panel cannot undo, redo or reset.
  button->setFocusPolicy(Qt::NoFocus);
  QObject::connect(button, &QPushButton::clicked, guarded(text, [&data, text] { run_tool(data, text); }));
  return button;
}

void add_key(Data& data, QWidget* panel, const QKeySequence& keys, const QString& tool) {
  auto* shortcut = new QShortcut(keys, panel);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, guarded(tool, [&data, tool] { run_tool(data, tool); }));
}

}  // namespace

QFrame* build_workflow_panel(Data& data, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName("workflow_frame");
  panel->setFixedWidth(data.workflow_frame_width);
  // A groove 5 px wide: 2 px sunken, 1 px middle line, 2 px raised.
  panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setMidLineWidth(1);
  // The panel is narrow; a smaller font keeps the picture summary's longest lines
  // ("Fitting: Horizontal", "Height (inch): 12.35") on one line each.
  QFont font = panel->font();
  font.setPointSizeF(font.pointSizeF() * 0.8);
  panel->setFont(font);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(panel->frameWidth(), panel->frameWidth(), panel->frameWidth(),
                             panel->frameWidth());
  layout->setSpacing(0);

  QLabel* picture = make_label(panel, "picture", QString::fromStdString(data.picture_data.get()));
  QPointer<QLabel> bound(picture);
  data.picture_data.watch([bound](const std::string& text) {
    if (bound) bound->setText(QString::fromStdString(text));
  });
  QLabel* header = make_label(panel, "header", "Workflow");
  QLabel* outputs_header = make_label(panel, "outputs_header", "Outputs");
  for (QLabel* label : {picture, header, outputs_header}) label->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(picture);
  layout->addWidget(header);
  // The history takes most of the room; the outputs, once there are any, a third of it.
  layout->addWidget(make_list(panel, "steps"), 3);
  layout->addSpacing(6);
  layout->addWidget(outputs_header);
  layout->addWidget(make_list(panel, "outputs"), 1);
  outputs_header->hide();
  panel->findChild<QScrollArea*>("outputs")->hide();

  data.ubutton = make_button(data, panel, "ubutton", "Undo");
  data.redobutton = make_button(data, panel, "redobutton", "Redo");
  data.rbutton = make_button(data, panel, "rbutton", "Reset");
  auto* undo_row = new QHBoxLayout;
  undo_row->setContentsMargins(3, 0, 3, 0);
  undo_row->setSpacing(4);
  undo_row->addWidget(data.ubutton);
  undo_row->addWidget(data.redobutton);
  layout->addSpacing(10);
  layout->addLayout(undo_row);
  layout->addSpacing(10);
  layout->addWidget(data.rbutton, 0, Qt::AlignHCenter);
  layout->addSpacing(10);

  add_key(data, panel, QKeySequence(Qt::CTRL | Qt::Key_Z), "Undo");
  add_key(data, panel, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Redo");
  data.workflow_frame = panel;
  return panel;
}

void display_workflow(Data& data) {
  QFrame* panel = data.workflow_frame;
  if (!panel) return;
  draw_steps(data, panel->findChild<QScrollArea*>("steps"));
  draw_outputs(data, panel->findChild<QScrollArea*>("outputs"), panel->findChild<QLabel*>("outputs_header"));
}

}  // namespace app
