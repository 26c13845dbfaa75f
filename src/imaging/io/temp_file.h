// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary file beside a destination, renamed into place only when the whole file has
// been written. Until commit() succeeds the destination is untouched; a TempFile that is
// destroyed without commit (an exception on the way) removes itself. A destination that is
// a symbolic link is written through: the file it points to is replaced and the link stays.
// A file that is replaced keeps its permissions (and, where the system allows, its owner
// and group): a 640 file stays readable by its group alone.
#pragma once

#include <cstdio>
#include <filesystem>

namespace imaging::detail {

class TempFile {
 public:
  /// Creates an empty temporary file in the destination's folder with the permissions of
  /// the file it will replace, or those a new file gets. Throws ImageIoError naming the
  /// destination when that is impossible.
  explicit TempFile(std::filesystem::path destination);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& destination() const { return m_destination; }
  const std::filesystem::path& path() const { return m_path; }
  int fd() const { return m_fd; }
  /// A buffered stream on the file (opened on first use).
  std::FILE* stream();
  /// Writes `size` bytes through stream(); throws ImageIoError with the system's cause.
  void write(const void* data, std::size_t size);

  /// Flushes, closes and renames the file over the destination. Throws ImageIoError with
  /// the system's cause ("No space left on device") and leaves the destination untouched.
  void commit() {
    close();
    move_into_place();
  }
  /// The two halves of commit(), for files written as one set: flush and close (a full
  /// disk shows here), then, once every file of the set is closed, the rename.
  void close();
  void move_into_place();

  /// Throws ImageIoError "Cannot write <destination>: <text of errno>".
  [[noreturn]] void fail_errno(int error) const;

 private:
  void close_quietly();
  void keep_permissions_of(const std::filesystem::path& replaced);

  std::filesystem::path m_destination;  // as the caller named it, for messages
  std::filesystem::path m_target;       // the file replaced: the destination, or a link's target
  std::filesystem::path m_path;
  int m_fd = -1;
  std::FILE* m_stream = nullptr;
  bool m_committed = false;
};

}  // namespace imaging::detail
