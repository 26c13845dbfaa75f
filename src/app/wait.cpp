// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wait.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace app {

// Blocks a tool in a local event loop until its frame is ended or destroyed. Each wait keeps its
// record on its own stack and lists the address in m_active, where end() and waiting() find it by
// frame. Whoever finishes the wait stores a result first and then quits the loop; wait_for takes
// its record off the list before it returns.
WaitResult Waits::wait_for(QWidget* frame) {
  if (!frame) return WaitResult::abandoned;
  QEventLoop loop;
  Active active{frame, &loop, std::nullopt};
  m_active.push_back(&active);
  const auto destroyed = QObject::connect(frame, &QObject::destroyed, &loop, [&active] {
    // A result already set by end() is kept, so a frame destroyed just after its button was used
    // still counts as submitted or cancelled.
    if (!active.result) active.result = WaitResult::abandoned;
    active.loop->quit();
  });
  if (!m_queued.empty()) {
    auto action = std::move(m_queued.front());
    // Removed before it runs, so a nested wait started by the action takes the next one in the
    // queue.
    m_queued.pop_front();
    // The zero timer fires only once exec() below is running. The guarded pointer hands the action
    // null if the frame has gone by then.
    QTimer::singleShot(
        0, &loop, [action = std::move(action), guard = QPointer<QWidget>(frame)] { action(guard.data()); });
  }
  loop.exec();
  // The handler refers to the local record, so it must not outlive this call when the frame does.
  QObject::disconnect(destroyed);
  m_active.erase(std::find(m_active.begin(), m_active.end(), &active));
  // The application quitting ends every loop without a result: the tool is abandoned.
  return active.result.value_or(WaitResult::abandoned);
}

// The first result stands, and later calls for the same wait change nothing. Quitting an outer
// loop while a nested one runs takes effect only after the inner one has returned.
void Waits::end(QWidget* frame, WaitResult how) {
  for (Active* active : m_active) {
    if (active->frame != frame || active->result) continue;
    active->result = how;
    active->loop->quit();
  }
}

// Turns false as soon as a result is set, even if wait_for has not returned yet.
bool Waits::waiting(const QWidget* frame) const {
  return std::any_of(m_active.begin(), m_active.end(),
                     [&](const Active* active) { return active->frame == frame && !active->result; });
}

void Waits::queue_action(std::function<void(QWidget*)> action) { m_queued.push_back(std::move(action)); }

}  // namespace app
