// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary file beside a destination, renamed into place only when the whole file has
// been written. Until commit() succeeds the destination is untouched; a TempFile that is
// destroyed without commit (an exception on the way) removes itself. A destination that is
// a symbolic link is written through: the file it points to is replaced and the link stays.
// A file that is replaced keeps its permissions (and, where the system allows, its owner
// and group): a 640 file stays readable by its group alone. Only regular files are
// replaced: a FIFO, a device or a socket under the destination's name is refused.
//
// The temporary file is named ".<destination name>.<10 random letters and digits>-<process
// id>.tmp". Every temporary file alive is listed in one process-wide list (the one piece of
// global state of this library: a program ending on a signal must find them all), so that
// remove_temp_files_for_exit() can take them away; remove_stale_temp_files() finds those a
// killed process left.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace imaging {

/// For a process ending on a signal, from a thread of its own: removes every temporary
/// file of this process not yet moved into place, and holds back every creation and rename
/// of one from then on, so the process can end without leaving a half-written file or half
/// of a set renamed. Returns; the caller then ends the process (_exit).
void remove_temp_files_for_exit();

/// Why a write cannot replace `destination` (followed through links): "it is a FIFO, not a
/// regular file", "it is a device, …" or "it is a socket, …"; null when it is a regular
/// file, a folder or missing.
const char* special_file_cause(const std::filesystem::path& destination);

/// Removes from `folder` the temporary files of our naming pattern that a process which no
/// longer runs left (killed while writing) and that were last changed before `since`; files
/// of a process still running stay. Returns how many were removed. Never throws.
int remove_stale_temp_files(const std::filesystem::path& folder, std::filesystem::file_time_type since);

}  // namespace imaging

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

  /// Held while a set of files is renamed into place, so that a process ending on a signal
  /// never leaves half of the set renamed.
  static std::unique_lock<std::recursive_mutex> hold_renames();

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
