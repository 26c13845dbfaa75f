// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/parallel.h"

#include <omp.h>

#include <atomic>

namespace imaging {

namespace {
std::atomic<int> requested_threads{0};
}

void set_thread_count(int threads) { requested_threads = std::max(threads, 0); }

int thread_count() {
  const int requested = requested_threads.load();
  return requested > 0 ? requested : std::max(omp_get_num_procs(), 1);
}

}  // namespace imaging
