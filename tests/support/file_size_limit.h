// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk for one test: while a FileSizeLimit lives, this process cannot make a file
// larger than the limit. Writes past it fail with EFBIG ("File too large") instead of
// raising SIGXFSZ, so a test sees a write refused half way, as on a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old_limit);
    m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old_limit;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old_limit);
    std::signal(SIGXFSZ, m_old_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old_limit{};
  void (*m_old_handler)(int) = SIG_DFL;
};

}  // namespace test_support
