// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/memory.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>

namespace imaging {

std::uint64_t physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot determine, so either failure selects the fallback.
  if (pages <= 0 || page_size <= 0) return 8ULL << 30;
  // Both factors are widened first, since their product can exceed a 32-bit long.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

void release_free_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

std::string gigabytes_text(double bytes) {
  char text[32];
  // Decimal gigabytes: the 8ULL << 30 fallback prints as "8.6 GB".
  std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  return text;
}

}  // namespace imaging
