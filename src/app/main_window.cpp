// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QCloseEvent>

namespace app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {}

void MainWindow::close_now() {
  m_closing = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (m_closing || !m_close_handler) {
    event->accept();
    return;
  }
  // The handler decides: it closes the window for good (close_now) or leaves it open.
  m_close_handler();
  if (m_closing)
    event->accept();
  else
    event->ignore();
}

}  // namespace app
