// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/highlight.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

namespace forms {

// The layout makes the entry a child of the frame, so callers can reach the frame through
// parentWidget(); the margins leave 2 px of its background showing as the border.
QFrame* highlight_frame(QLineEdit* entry) {
  auto* frame = new QFrame;
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(entry);
  set_highlight(frame, false);
  return frame;
}

void set_highlight(QFrame* frame, bool on) {
  if (!frame) return;
  frame->setProperty("highlighted", on);
  frame->setStyleSheet(on ? "QFrame { background: #ff0000; }" : "QFrame { background: transparent; }");
}

}  // namespace forms
