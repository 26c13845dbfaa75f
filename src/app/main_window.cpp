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
  event->ignore();
  m_close_handler();
}

}  // namespace app
