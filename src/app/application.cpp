// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include <QApplication>
#include <QMainWindow>

namespace app {

int run_application(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Korvane 10");
  window.show();
  return application.exec();
}

}  // namespace app
