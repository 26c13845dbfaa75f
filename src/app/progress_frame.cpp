// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progress_frame.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"

namespace app {

ProgressFrame::ProgressFrame(Data& data, const QString& text) : m_frame(data.bc->get_frame()) {
  m_frame->setObjectName("progress");
  auto* layout = new QVBoxLayout(m_frame);
  m_label = new QLabel(text, m_frame);
  m_bar = new QProgressBar(m_frame);
  m_bar->setRange(0, 100);
  m_bar->setMinimumWidth(300);
  layout->addWidget(m_label);
  layout->addWidget(m_bar);
  redraw(data);
}

ProgressView ProgressFrame::view() const { return {m_label, m_bar, nullptr}; }

ProgressFrame::~ProgressFrame() { delete m_frame.data(); }

}  // namespace app
