// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of long work in the work area: a small frame with a status label above a
// progress bar, handed to run_long_work as its view. The frame goes when its owner does.
#pragma once

#include <QPointer>
#include <QString>

#include "app/long_work.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

struct Data;

class ProgressFrame {
 public:
  /// A new frame in the work area showing `text` and an empty bar, drawn at once; with a
  /// `cancel` label, a button of that label below the bar asks the work to stop.
  ProgressFrame(Data& data, const QString& text, const QString& cancel = {});
  /// Removes the frame if it is still there.
  ~ProgressFrame();
  ProgressFrame(const ProgressFrame&) = delete;
  ProgressFrame& operator=(const ProgressFrame&) = delete;

  /// The label, the bar and the button, for run_long_work.
  ProgressView view() const;

 private:
  QPointer<QFrame> m_frame;
  QPointer<QLabel> m_label;
  QPointer<QProgressBar> m_bar;
  QPointer<QPushButton> m_cancel;
};

}  // namespace app
