// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace cli {

TerminalProgress::TerminalProgress(const Args& args) : m_on(!args.quiet() && ::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { end_line(); }

void TerminalProgress::stage(const std::string& text) {
  m_stage = text;
  m_percent = -1;
  show(text);
}

void TerminalProgress::fraction(double done) {
  // Only a new whole percent is drawn: a kernel may report thousands of times.
  const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100);
  if (percent == m_percent) return;
  m_percent = percent;
  show(m_stage + "  " + std::to_string(percent) + " %");
}

void TerminalProgress::note(const std::string& text) { show(text); }

void TerminalProgress::show(const std::string& line) {
  if (!m_on) return;
  // "\r" returns to the start of the line and "\033[K" clears what a longer line left.
  std::cerr << "\r" << line << "\033[K" << std::flush;
  m_open = true;
}

void TerminalProgress::end_line() {
  if (!m_open) return;
  std::cerr << "\r\033[K" << std::flush;
  m_open = false;
}

}  // namespace cli
