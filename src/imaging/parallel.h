// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the library splits work across threads. Kernels are written for one
// contiguous range [begin, end) of rows (or columns) and must give the same result
// whichever way the range is split, so the output is identical for one thread and for many.
//
// The workers are a small pool of our own that sleeps while idle. OpenMP's runtime spins
// while it waits for work, which made every kernel several times slower whenever the
// machine was busy with anything else (a desktop program never has the cores to itself).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <type_traits>

namespace imaging {

/// Number of threads parallel_for uses; 0 (the default) means one per core.
void set_thread_count(int threads);
int thread_count();

namespace detail {
using RangeFunction = void (*)(void* body, std::ptrdiff_t begin, std::ptrdiff_t end);
/// Runs function(body, b, e) on `tasks` contiguous parts of [begin, end): one part on the
/// calling thread, the others on the pool. Nested and concurrent calls run their parts on
/// the calling thread instead of waiting for the pool.
void run_in_parts(std::ptrdiff_t begin, std::ptrdiff_t end, int tasks, RangeFunction function, void* body);
}  // namespace detail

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
  using BodyType = std::remove_reference_t<Body>;
  detail::run_in_parts(
      begin, end, tasks,
      [](void* b, std::ptrdiff_t part_begin, std::ptrdiff_t part_end) { (*static_cast<BodyType*>(b))(part_begin, part_end); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

/// Calls body(i) once for every i in [begin, end), handing the items out in order, one at a
/// time, to whichever thread is free: for items of uneven cost, such as files to decode.
/// When bodies throw, the items after the first that failed are not started, and once the
/// running ones have finished the exception of the lowest failing item is rethrown: the
/// failure a loop in order would meet first, for any thread count.
template <class Body>
void parallel_for_each(std::ptrdiff_t begin, std::ptrdiff_t end, Body&& body) {
  if (end <= begin) return;
  std::atomic<std::ptrdiff_t> next{begin};
  std::atomic<std::ptrdiff_t> stop{end};  // items from here on are not started
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const std::ptrdiff_t threads = std::min<std::ptrdiff_t>(thread_count(), end - begin);
  parallel_for(0, threads, [&](std::ptrdiff_t, std::ptrdiff_t) {
    for (;;) {
      const std::ptrdiff_t i = next.fetch_add(1);
      if (i >= stop.load()) return;
      try {
        body(i);
      } catch (...) {
        // Items are handed out in order, so every item before i has started: the lowest
        // failure is among those that run.
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (i < stop.load()) {
          stop.store(i);
          failure = std::current_exception();
        }
      }
    }
  });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace imaging
