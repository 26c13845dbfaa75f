// SPDX-License-Identifier: GPL-3.0-or-later
// The main window. Its close box does not close it directly: it calls the close handler
// (exit_actions), which may offer to save and then lets the window close.
#pragma once

#include <QMainWindow>
#include <functional>

namespace app {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  /// Called when the user asks to close the window; without a handler the window closes.
  void set_close_handler(std::function<void()> handler) { m_close_handler = std::move(handler); }
  /// Closes the window for good, without calling the close handler.
  void close_now();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> m_close_handler;
  bool m_closing = false;
};

}  // namespace app
