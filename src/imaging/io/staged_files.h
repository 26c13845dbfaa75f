// SPDX-License-Identifier: GPL-3.0-or-later
// Image files written as one set, all or nothing: a numbered sequence of views, the frames
// of an interpolation. Each file goes to a temporary file beside its target; only once
// every file of the set is complete are they renamed into place. A failure on the way (a
// full disk, a folder that cannot be written, a target that is a link into a missing
// folder) removes the temporary files and leaves every old file as it was.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "imaging/io/codec.h"

namespace imaging {

namespace detail {
class TempFile;
}

class StagedFiles {
 public:
  StagedFiles();
  /// Removes every temporary file not yet moved into place.
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  /// Writes `image` as write_image would, to a temporary file beside `path`. Throws
  /// ImageIoError as write_image does, also for a target that is a folder or that the
  /// set already holds; the files added before stay staged. Safe to call from several
  /// threads at once.
  void add_image(const std::filesystem::path& path, const Image& image,
                 std::optional<Resolution> resolution = std::nullopt, const WriteOptions& options = {});

  /// Takes a temporary file written and closed elsewhere (a resume file beside the images)
  /// into the set; refused like add_image when the set already holds its target.
  void add_file(std::unique_ptr<detail::TempFile> file);

  /// Renames every staged file over its target, in the order added (the order finished,
  /// when added from several threads), and empties the set.
  /// The renames stay in the folders the files were written in, so they do not fail
  /// for want of room; a rename the system refuses all the same throws ImageIoError.
  void commit();

 private:
  /// Records the file a member of the set will replace; throws for a folder or a repeat.
  void claim_target(const std::filesystem::path& path);

  std::vector<std::unique_ptr<detail::TempFile>> m_files;
  std::vector<std::filesystem::path> m_targets;
  std::mutex m_mutex;  // guards the two lists
};

}  // namespace imaging
