// SPDX-License-Identifier: GPL-3.0-or-later
// Progress sink: how long computations report without knowing about widgets. The GUI's
// long-work helper implements it with a status label or a progress bar; the command line
// writes to standard error. Calls come one at a time: from the thread that started the
// computation, between stages or rows, or through ItemProgress from the threads of a
// loop over items (views decoded in parallel). The cancel flag may be read from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "imaging/errors.h"

namespace imaging {

class Progress {
 public:
  virtual ~Progress() = default;
  /// A new stage begins ("Interlacing...").
  virtual void stage(const std::string& text) { (void)text; }
  /// Fraction of the current stage done, 0..1.
  virtual void fraction(double done) { (void)done; }
  /// True when the user asked to stop; computations then throw Cancelled.
  virtual bool cancelled() const { return false; }

  /// Throws Cancelled when a stop was requested.
  void check() const {
    if (cancelled()) throw Cancelled();
  }
};

/// Counts the items of a parallel loop as they finish, in any order and on any thread, and
/// reports the fraction done to the sink once per item (1/n, 2/n, … n/n), one call at a time.
class ItemProgress {
 public:
  ItemProgress(Progress& sink, std::size_t total) : m_sink(sink), m_total(total) {}
  void item_done() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_done;
    m_sink.fraction(static_cast<double>(m_done) / static_cast<double>(m_total));
  }

 private:
  Progress& m_sink;
  std::mutex m_mutex;
  std::size_t m_total;
  std::size_t m_done = 0;
};

/// A sink that ignores everything.
inline Progress& no_progress() {
  static Progress silent;
  return silent;
}

}  // namespace imaging
