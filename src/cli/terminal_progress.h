// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of a long korvane-batch job (a big print, interpolation, keystone, register, the
// pitch pattern) on standard error: one line, "Interlacing...  42 %", rewritten in place.
// It shows only when standard error is a terminal and --quiet is not given, so scripts and
// logs get nothing but the job's own messages.
#pragma once

#include <string>

#include "cli/command.h"
#include "imaging/progress.h"

namespace cli {

class TerminalProgress : public imaging::Progress {
 public:
  explicit TerminalProgress(const Args& args);
  /// Ends the progress line, so that what follows starts on a line of its own.
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void stage(const std::string& text) override;
  void fraction(double done) override;
  /// A line of progress in words ("Frame 7 of 48: …"), shown in place of the stage line.
  void note(const std::string& text);
  /// Takes the progress line off the screen before the job writes a line of its own.
  void end_line();

 private:
  void show(const std::string& line);

  bool m_on = false;
  std::string m_stage;
  int m_percent = -1;
  bool m_open = false;  // a progress line is on the screen, without its line feed
};

}  // namespace cli
