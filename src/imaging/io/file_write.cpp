// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/file_write.h"

#include "imaging/io/temp_file.h"

namespace imaging {

// Commits only after write returns, so an exception there keeps partial content out of path.
void write_file(const std::filesystem::path& path, std::string_view bytes) {
  detail::TempFile out(path);
  out.write(bytes.data(), bytes.size());
  out.commit();
}

}  // namespace imaging
