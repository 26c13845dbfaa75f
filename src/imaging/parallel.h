// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the library splits work across threads (OpenMP underneath).
// Kernels are written for one contiguous range [begin, end) of rows (or columns) and must
// give the same result whichever way the range is split, so the output is identical for
// one thread and for many.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>

namespace imaging {

/// Number of threads parallel_for uses; 0 (the default) means one per core.
void set_thread_count(int threads);
int thread_count();

/// Calls body(begin_i, end_i) on disjoint sub-ranges covering [begin, end), in parallel
/// when the range holds at least 2 × grain items. The first exception thrown by a body is
/// rethrown on the calling thread after all bodies have finished.
template <class Body>
void parallel_for(std::ptrdiff_t begin, std::ptrdiff_t end, Body&& body, std::ptrdiff_t grain = 1) {
  const std::ptrdiff_t count = end - begin;
  if (count <= 0) return;
  const std::ptrdiff_t max_tasks = std::max<std::ptrdiff_t>(1, count / std::max<std::ptrdiff_t>(grain, 1));
  const int tasks = static_cast<int>(std::min<std::ptrdiff_t>(thread_count(), max_tasks));
  if (tasks <= 1) {
    body(begin, end);
    return;
  }
  std::exception_ptr failure;
#pragma omp parallel for num_threads(tasks) schedule(static, 1)
  for (int t = 0; t < tasks; ++t) {
    const std::ptrdiff_t b = begin + count * t / tasks;
    const std::ptrdiff_t e = begin + count * (t + 1) / tasks;
    try {
      body(b, e);
    } catch (...) {
#pragma omp critical(korvane_parallel_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace imaging
