// SPDX-License-Identifier: GPL-3.0-or-later
// Driving a waiting form or panel from a test: find its widgets by their text and queue
// what the user does once the wait begins. A queued action that leaves the frame open
// (because a check failed before its last click) ends the wait as abandoned, so a failing
// test reports instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "app/data.h"

namespace testing_support {

template <class Widget>
Widget* widget_with_text(QWidget* frame, const QString& text) {
  if (!frame) return nullptr;
  for (Widget* candidate : frame->findChildren<Widget*>())
    if (candidate->text() == text) return candidate;
  ADD_FAILURE() << "no widget with the text " << text.toStdString();
  return nullptr;
}

inline QPushButton* button(QWidget* frame, const QString& text) {
  return widget_with_text<QPushButton>(frame, text);
}
inline QRadioButton* radio(QWidget* frame, const QString& text) {
  return widget_with_text<QRadioButton>(frame, text);
}

/// Queues `action` for the next wait on a frame of `data`.
inline void act(app::Data& data, std::function<void(QWidget* frame)> action) {
  data.waits.queue_action([&data, action = std::move(action)](QWidget* frame) {
    ASSERT_NE(frame, nullptr);
    action(frame);
    if (data.waits.waiting(frame)) data.waits.end(frame, app::WaitResult::abandoned);
  });
}

}  // namespace testing_support
