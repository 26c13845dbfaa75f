// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/long_work.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/background_canvas.h"
#include "gui/support/session.h"

namespace {

// Runs work through run_long_work on a second thread while the GUI thread goes on serving events,
// and checks what gets through in the meantime. Each test queues a single-shot timer before a call
// that blocks, so the timer's code can run only from the events served during that call. Atomic
// flags hold the work back until the GUI side has acted, which makes the overlap certain rather
// than a matter of timing. Results, exceptions and cancellation are then checked in the caller.
TEST(LongWork, RunsOffTheGuiThreadShowingProgressWhileInputIsBlocked) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QLabel label;
  QProgressBar bar;
  // Atomic because the GUI thread sets it and the work polls it; the plain flags beside it are
  // touched on the GUI thread only.
  std::atomic<bool> gui_checked{false};
  bool blocked_during_work = false;
  bool busy_pointer = false;
  bool menu_click_ran = false;
  QObject::connect(data.menubar, &QMenuBar::triggered, [&] { menu_click_ran = true; });
  const auto gui_thread = std::this_thread::get_id();
  std::thread::id work_thread;

  // While the work runs, the GUI thread keeps serving events and refuses input.
  QTimer::singleShot(20, [&] {
    blocked_during_work = data.long_work_running;
    busy_pointer =
        QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
    QTest::mouseClick(data.menubar, Qt::LeftButton, {}, QPoint(10, 5));
    // Set last: the work may return as soon as it sees this, and the checks above need it still
    // running.
    gui_checked = true;
  });
  const int result = app::run_long_work(data, {&label, &bar, nullptr}, [&](imaging::Progress& progress) {
    work_thread = std::this_thread::get_id();
    progress.stage("Interlacing...");
    progress.fraction(0.5);
    while (!gui_checked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_NE(work_thread, gui_thread);
  EXPECT_TRUE(blocked_during_work);
  EXPECT_FALSE(menu_click_ran);
  EXPECT_FALSE(data.long_work_running);
  EXPECT_TRUE(busy_pointer);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is given back";
  EXPECT_EQ(label.text(), "Interlacing...");
  // The fraction 0.5 reported by the work reads as 50 on the bar.
  EXPECT_EQ(bar.value(), 50);
}

TEST(LongWork, ErrorsAndCancelReachTheCaller) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  EXPECT_THROW(
      app::run_long_work(data, {}, [](imaging::Progress&) { throw std::runtime_error("out of memory"); }),
      std::runtime_error);

  QPushButton stop("Stop");
  // click() emits the signal directly without a mouse event, so this exercises the cancelling and
  // not the input block.
  QTimer::singleShot(20, [&] { stop.click(); });
  EXPECT_THROW(app::run_long_work(data, {nullptr, nullptr, &stop},
                                  [](imaging::Progress& progress) {
                                    while (true) {
                                      // The only way out of this endless loop: once Stop is
                                      // clicked, check() throws and the exception unwinds the
                                      // work.
                                      progress.check();
                                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                    }
                                  }),
               imaging::Cancelled);
}

// A panel that shows results as they come keeps answering (its slider, its buttons) while
// the rest of the main window stays blocked.
TEST(LongWork, ALivePanelKeepsAnswering) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QFrame* panel = data.bc->get_frame();
  auto* inside = new QPushButton("Inside", panel);
  QFrame* other = data.bc->get_frame();
  auto* outside = new QPushButton("Outside", other);
  bool inside_ran = false, outside_ran = false;
  QObject::connect(inside, &QPushButton::clicked, [&] { inside_ran = true; });
  QObject::connect(outside, &QPushButton::clicked, [&] { outside_ran = true; });
  std::atomic<bool> clicked{false};
  QTimer::singleShot(20, [&] {
    QTest::mouseClick(inside, Qt::LeftButton);
    QTest::mouseClick(outside, Qt::LeftButton);
    // Follows both clicks, so neither can arrive after the work has ended and input is accepted
    // again.
    clicked = true;
  });
  app::run_long_work(data, {nullptr, nullptr, nullptr, panel}, [&](imaging::Progress&) {
    while (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_TRUE(inside_ran);
  EXPECT_FALSE(outside_ran);
}

}  // namespace
