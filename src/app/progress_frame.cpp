// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progress_frame.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"

namespace app {

// Fills a new work-area frame with a label, a bar from 0 to 100 and, only when a cancel text is
// given, a button. The redraw at the end makes the frame visible before the work starts, and
// view() then lends these widgets to that work.
ProgressFrame::ProgressFrame(Data& data, const QString& text, const QString& cancel) : m_frame(data.bc->get_frame()) {
  m_frame->setObjectName("progress");
  auto* layout = new QVBoxLayout(m_frame);
  m_label = new QLabel(text, m_frame);
  m_bar = new QProgressBar(m_frame);
  m_bar->setRange(0, 100);
  m_bar->setMinimumWidth(300);
  layout->addWidget(m_label);
  layout->addWidget(m_bar);
  if (!cancel.isEmpty()) {
    m_cancel = new QPushButton(cancel, m_frame);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
  }
  redraw(data);
}

ProgressView ProgressFrame::view() const { return {m_label, m_bar, m_cancel}; }

// The guarded pointer turns null when the work area destroys the frame first, so the delete then
// does nothing.
ProgressFrame::~ProgressFrame() { delete m_frame.data(); }

}  // namespace app
