// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for the user. A tool shows its form or panel in a work-area frame and waits; the
// wait runs a local event loop, so menus and other windows stay usable, and returns how the
// frame was closed:
// - submitted / cancelled: the tool's own buttons ended the wait with end_wait();
// - abandoned: the frame left the work area (File > "Clear desktop", another tool started,
//   the main window closed) or was destroyed. An abandoned tool returns at once and
//   applies nothing; its frame may already be gone.
// Waits nest: a tool started while another waits runs inside that wait, and the earlier
// tool resumes (abandoned, in practice) once the later one has returned.
#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QEventLoop;

namespace app {

enum class WaitResult { submitted, cancelled, abandoned };

class Waits {
 public:
  /// Runs a local event loop until `frame` is ended, abandoned or destroyed. A null frame
  /// gives abandoned at once.
  WaitResult wait_for(QWidget* frame);
  /// Ends the wait on `frame` with `how`. Does nothing when nobody waits for the frame.
  void end(QWidget* frame, WaitResult how);
  /// True while a wait on `frame` runs.
  bool waiting(const QWidget* frame) const;

  /// For tests: `action` runs (with the frame) once the next wait has begun, from inside
  /// its event loop. Actions run in the order queued, one per wait.
  void queue_action(std::function<void(QWidget* frame)> action);
  std::size_t queued_actions() const { return m_queued.size(); }

 private:
  struct Active {
    QPointer<QWidget> frame;
    QEventLoop* loop = nullptr;
    std::optional<WaitResult> result;
  };
  std::vector<Active*> m_active;
  std::deque<std::function<void(QWidget*)>> m_queued;
};

}  // namespace app
