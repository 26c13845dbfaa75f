// SPDX-License-Identifier: GPL-3.0-or-later
// Progress sink: how long computations report without knowing about widgets. The GUI's
// long-work helper implements it with a status label or a progress bar; the command line
// writes to standard error. Calls come from the thread that started the computation,
// between stages or rows, never from inside a parallel kernel.
#pragma once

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

/// A sink that ignores everything.
inline Progress& no_progress() {
  static Progress silent;
  return silent;
}

}  // namespace imaging
