// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's memory, for refusing jobs whose images could never be held before
// anything is allocated (an allocation the system grants lazily would otherwise run until
// the system stops the program), and for handing freed memory back between stages.
#pragma once

#include <cstdint>
#include <string>

namespace imaging {

/// The physical memory in bytes; 8 GB when the system does not tell.
std::uint64_t physical_memory_bytes();

/// Hands the memory freed so far back to the system. The allocator keeps freed blocks for
/// reuse, which is right within a stage; between stages whose images differ in size they
/// would only add to the most memory the job holds.
void release_free_memory();

/// "3.2 GB": bytes in gigabytes with one decimal, for messages.
std::string gigabytes_text(double bytes);

}  // namespace imaging
