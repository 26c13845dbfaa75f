// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/workflow_panel.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/data.h"
#include "app/tool_registry.h"

namespace app {

namespace {

const char* const step_name = "step";

QLabel* make_label(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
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
  for (QLabel* label : {picture, header}) {
    label->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
  }
  layout->addStretch(1);

  auto make_button = [&](const char* name, const QString& text) {
    auto* button = new QPushButton(text, panel);
    button->setObjectName(name);
    button->setEnabled(false);
    QObject::connect(button, &QPushButton::clicked, guarded(text, [&data, text] { run_tool(data, text); }));
    layout->addSpacing(10);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return button;
  };
  data.ubutton = make_button("ubutton", "Undo");
  data.rbutton = make_button("rbutton", "Reset");
  layout->addSpacing(10);
  data.workflow_frame = panel;
  return panel;
}

void display_workflow(Data& data) {
  QFrame* panel = data.workflow_frame;
  if (!panel) return;
  auto* layout = static_cast<QVBoxLayout*>(panel->layout());
  const QStringList named{"picture", "header", "ubutton", "rbutton"};
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (named.contains(child->objectName())) continue;
    layout->removeWidget(child);
    delete child;
  }
  // Steps stack under "Workflow" (layout item 1), oldest first.
  int position = layout->indexOf(panel->findChild<QLabel*>("header")) + 1;
  for (const QString& name : data.workflow) {
    QLabel* step = make_label(panel, step_name, name);
    step->setContentsMargins(5, 0, 5, 0);
    layout->insertWidget(position++, step);
  }
}

}  // namespace app
