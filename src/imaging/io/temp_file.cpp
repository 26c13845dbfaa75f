// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "imaging/io/codec_detail.h"

namespace imaging::detail {

namespace {

std::string random_suffix() {
  // Seeded from the clock as well, in case the random device is a fixed sequence.
  std::random_device device;
  std::mt19937_64 generator(device() ^ static_cast<std::uint64_t>(
                                           std::chrono::steady_clock::now().time_since_epoch().count()));
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text(10, '0');
  for (char& c : text) c = digits[generator() % 36];
  return text;
}

// The file a write to `destination` replaces. Renaming over a link would put a plain file
// in its place and leave the file it points to stale, so links are followed, a dangling one
// too (a write into a missing folder then fails as it would without the link).
std::filesystem::path link_target(const std::filesystem::path& destination) {
  std::filesystem::path target = destination;
  std::error_code error;
  // A loop of links is left after a bounded number of steps, for the rename to report.
  for (int step = 0; step < 40 && std::filesystem::is_symlink(target, error); ++step) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

}  // namespace

TempFile::TempFile(std::filesystem::path destination)
    : m_destination(std::move(destination)), m_target(link_target(m_destination)) {
  const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
  const std::string stem = "." + m_target.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = folder / (stem + random_suffix() + ".tmp");
    // 0666 lets the umask decide, as for any new file; O_EXCL never reuses a name.
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_path = std::move(candidate);
      try {
        keep_permissions_of(m_target);
      } catch (...) {
        close_quietly();
        ::unlink(m_path.c_str());
        throw;
      }
      return;
    }
    if (errno != EEXIST) fail_errno(errno);
  }
  fail_write(m_destination, "no free temporary file name in its folder");
}

TempFile::~TempFile() {
  if (m_committed) return;
  close_quietly();
  if (!m_path.empty()) ::unlink(m_path.c_str());
}

void TempFile::close_quietly() {
  if (m_stream) {
    std::fclose(m_stream);  // closes m_fd too
    m_stream = nullptr;
    m_fd = -1;
  } else if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

std::FILE* TempFile::stream() {
  if (!m_stream) {
    m_stream = ::fdopen(m_fd, "wb");
    if (!m_stream) fail_errno(errno);
  }
  return m_stream;
}

void TempFile::write(const void* data, std::size_t size) {
  if (size == 0) return;
  std::FILE* file = stream();
  if (std::fwrite(data, 1, size, file) != size) fail_errno(errno ? errno : EIO);
}

void TempFile::keep_permissions_of(const std::filesystem::path& replaced) {
  struct stat old {};
  if (::stat(replaced.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  // The owner first: changing it may clear the set-id bits that the mode then restores.
  if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
    // Only root may give a file away; anyone else keeps the file as their own, in the old
    // group when they belong to it.
    [[maybe_unused]] const int group_kept = ::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
  }
  if (::fchmod(m_fd, old.st_mode & 07777) != 0) fail_errno(errno);
}

void TempFile::close() {
  if (m_stream) {
    errno = 0;
    const bool flushed = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    const int flush_error = errno;
    const int closed = std::fclose(m_stream);
    const int close_error = errno;
    m_stream = nullptr;
    m_fd = -1;
    if (!flushed) fail_errno(flush_error ? flush_error : EIO);
    if (closed != 0) fail_errno(close_error);
  } else if (m_fd >= 0) {
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) fail_errno(errno);
  }
}

void TempFile::move_into_place() {
  if (std::rename(m_path.c_str(), m_target.c_str()) != 0) fail_errno(errno);
  m_committed = true;
}

void TempFile::fail_errno(int error) const { fail_write(m_destination, errno_text(error)); }

}  // namespace imaging::detail
