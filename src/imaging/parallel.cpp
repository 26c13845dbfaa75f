// SPDX-License-Identifier: GPL-3.0-or-later
// A thread pool written here rather than taken from OpenMP: its workers block on a
// condition variable while idle, so a busy machine does not lose cores to spinning.
#include "imaging/parallel.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace imaging {

namespace {

std::atomic<int> requested_threads{0};

/// True on the pool's workers, so that a kernel calling parallel_for from inside a part
/// runs the nested work itself.
thread_local bool inside_part = false;

class Pool {
 public:
  /// Runs the parts of one range; returns false when the pool is busy with another caller.
  bool run(std::ptrdiff_t begin, std::ptrdiff_t end, int tasks, detail::RangeFunction function, void* body) {
    std::unique_lock<std::mutex> busy(m_run, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    ensure_workers(tasks - 1);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_job = {begin, end, tasks, function, body};
      m_next_part = 1;  // part 0 is the caller's
      m_unfinished = tasks;
      m_failure = nullptr;
      ++m_generation;
    }
    m_work.notify_all();
    run_part(0);
    work_on_parts();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_unfinished == 0; });
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    return true;
  }

 private:
  struct Job {
    std::ptrdiff_t begin = 0, end = 0;
    int tasks = 0;
    detail::RangeFunction function = nullptr;
    void* body = nullptr;
  };

  void ensure_workers(int count) {
    while (static_cast<int>(m_workers.size()) < count) m_workers.emplace_back([this] { worker(); });
  }

  /// Takes parts of the current job until none is left.
  void work_on_parts() {
    for (;;) {
      int part;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_next_part >= m_job.tasks) return;
        part = m_next_part++;
      }
      run_part(part);
    }
  }

  void run_part(int part) {
    const std::ptrdiff_t count = m_job.end - m_job.begin;
    const std::ptrdiff_t b = m_job.begin + count * part / m_job.tasks;
    const std::ptrdiff_t e = m_job.begin + count * (part + 1) / m_job.tasks;
    const bool was_inside = inside_part;
    inside_part = true;
    std::exception_ptr failure;
    try {
      m_job.function(m_job.body, b, e);
    } catch (...) {
      failure = std::current_exception();
    }
    inside_part = was_inside;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (failure && !m_failure) m_failure = failure;
    if (--m_unfinished == 0) m_done.notify_all();
  }

  void worker() {
    inside_part = true;
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work.wait(lock, [&] { return m_generation != seen; });
        seen = m_generation;
      }
      work_on_parts();
    }
  }

  std::mutex m_run;  // one range at a time
  std::mutex m_mutex;
  std::condition_variable m_work, m_done;
  std::vector<std::thread> m_workers;
  Job m_job;
  int m_next_part = 0;
  int m_unfinished = 0;
  std::uint64_t m_generation = 0;
  std::exception_ptr m_failure;
};

/// The pool lives until the process ends; its idle workers never keep it alive.
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

}  // namespace

void set_thread_count(int threads) { requested_threads = std::max(threads, 0); }

int thread_count() {
  const int requested = requested_threads.load();
  if (requested > 0) return requested;
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

namespace detail {

void run_in_parts(std::ptrdiff_t begin, std::ptrdiff_t end, int tasks, RangeFunction function, void* body) {
  if (!inside_part && pool().run(begin, end, tasks, function, body)) return;
  // Nested inside a part, or another caller holds the pool: the parts run here, in order,
  // which gives the same result.
  const std::ptrdiff_t count = end - begin;
  for (int part = 0; part < tasks; ++part)
    function(body, begin + count * part / tasks, begin + count * (part + 1) / tasks);
}

}  // namespace detail

}  // namespace imaging
