// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's memory, for refusing jobs whose images could never be held before
// anything is allocated (an allocation the system grants lazily would otherwise run until
// the system stops the program).
#pragma once

#include <cstdint>
#include <string>

namespace imaging {

/// The physical memory in bytes; 8 GB when the system does not tell.
std::uint64_t physical_memory_bytes();

/// "3.2 GB": bytes in gigabytes with one decimal, for messages.
std::string gigabytes_text(double bytes);

}  // namespace imaging
