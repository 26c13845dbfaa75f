// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/long_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/main_window.h"

namespace app {

namespace {

// Progress reported from the worker thread, read by the GUI thread on a timer.
class SharedProgress : public imaging::Progress {
 public:
  void stage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_stage = text;
    m_fraction = 0;
  }
  void fraction(double done) override {
    std::lock_guard lock(m_mutex);
    m_fraction = done;
  }
  bool cancelled() const override { return m_cancel.load(); }
  void request_cancel() { m_cancel.store(true); }
  std::pair<std::string, double> snapshot() const {
    std::lock_guard lock(m_mutex);
    return {m_stage, m_fraction};
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_stage;
  double m_fraction = 0;
  std::atomic<bool> m_cancel{false};
};

// Drops user input aimed at the main window while the work runs, so no menu command or
// tool starts on top of it; a close request is refused rather than queued.
class InputBlocker : public QObject {
 public:
  InputBlocker(QWidget* root, std::initializer_list<QWidget*> allowed) : m_root(root) {
    for (QWidget* widget : allowed)
      if (widget) m_allowed.emplace_back(widget);
    qApp->installEventFilter(this);
  }
  ~InputBlocker() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!blocked_type(event->type()) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    for (const QPointer<QWidget>& allowed : m_allowed)
      if (allowed && (widget == allowed || allowed->isAncestorOf(widget))) return false;
    if (!m_root || widget->window() != m_root) return false;
    event->ignore();
    return true;
  }

 private:
  static bool blocked_type(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }
  QPointer<QWidget> m_root;
  std::vector<QPointer<QWidget>> m_allowed;
};

/// The busy pointer while work runs: the window keeps painting but refuses input, and
/// some work shows no progress of its own (a time estimate, thumbnails).
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

QLabel* status_label(Data& data, bool clear) {
  if (clear) clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(5, 5, 5, 5);
  auto* label = new QLabel(frame);
  label->setFont(QFont("Arial", 16));
  label->setMinimumWidth(300);
  layout->addWidget(label, 0, Qt::AlignTop);
  redraw(data);
  return label;
}

void run_long_work_void(Data& data, const ProgressView& view,
                        const std::function<void(imaging::Progress&)>& work) {
  SharedProgress progress;
  std::exception_ptr failure;
  QPointer<QLabel> label(view.label);
  QPointer<QProgressBar> bar(view.bar);
  if (bar) bar->setRange(0, 100);

  auto refresh = [&] {
    const auto [stage, fraction] = progress.snapshot();
    if (label && !stage.empty()) label->setText(QString::fromStdString(stage));
    if (bar) bar->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)));
  };

  QEventLoop loop;
  QFutureWatcher<void> watcher;
  QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &loop, refresh);
  QMetaObject::Connection cancel;
  if (view.cancel)
    cancel = QObject::connect(view.cancel, &QAbstractButton::clicked, &loop,
                              [&progress] { progress.request_cancel(); });

  {
    InputBlocker blocker(data.root, {view.cancel, view.live});
    const BusyCursor busy;
    data.long_work_running = true;
    timer.start(50);
    watcher.setFuture(QtConcurrent::run([&] {
      try {
        work(progress);
      } catch (...) {
        failure = std::current_exception();
      }
    }));
    loop.exec();
    // The loop may also end because the application quits: the worker still uses this
    // frame's locals, so wait for it.
    watcher.waitForFinished();
    timer.stop();
    data.long_work_running = false;
  }
  QObject::disconnect(cancel);
  refresh();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace app
