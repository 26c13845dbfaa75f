// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <unordered_set>

#include "imaging/io/codec_detail.h"

namespace imaging {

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

// The temporary files alive in this process. Made once and never destroyed: a thread may
// still create or remove one while the process ends.
struct LiveTempFiles {
  std::recursive_mutex mutex;
  std::unordered_set<std::string> paths;
};

LiveTempFiles& live_temp_files() {
  static auto* files = new LiveTempFiles;
  return *files;
}

bool is_lower_alnum(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'z'); }

// The process that made a temporary file of our pattern: its id, 0 for a file named by an
// earlier version (without the id), or empty for a name of another pattern. Only files that
// stand in for an image, a resume file or a text file are ours.
std::optional<long> temp_file_owner(const std::string& name) {
  if (name.size() < 18 || name[0] != '.' || !name.ends_with(".tmp")) return std::nullopt;
  const std::string inner = name.substr(1, name.size() - 5);  // "<destination>.<suffix>"
  const auto dot = inner.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string suffix = inner.substr(dot + 1);
  if (suffix.size() < 10 || !std::all_of(suffix.begin(), suffix.begin() + 10, is_lower_alnum)) return std::nullopt;
  long owner = 0;
  if (suffix.size() > 10) {
    if (suffix[10] != '-' || suffix.size() == 11 || suffix.size() > 21) return std::nullopt;
    for (std::size_t i = 11; i < suffix.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(suffix[i]))) return std::nullopt;
      owner = owner * 10 + (suffix[i] - '0');
    }
  }
  std::string extension = std::filesystem::path(inner.substr(0, dot)).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  static const char* const ours[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".gif", ".kvr", ".txt"};
  if (std::find(std::begin(ours), std::end(ours), extension) == std::end(ours)) return std::nullopt;
  return owner;
}

bool process_running(long id) {
  if (id == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace

// A rename over a FIFO, a device or a socket would take away what a reader or the system
// is using there.
const char* special_file_cause(const std::filesystem::path& destination) {
  struct stat info {};
  if (::stat(destination.c_str(), &info) != 0) return nullptr;
  if (S_ISFIFO(info.st_mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(info.st_mode)) return "it is a socket, not a regular file";
  return nullptr;
}

void remove_temp_files_for_exit() {
  LiveTempFiles& live = live_temp_files();
  live.mutex.lock();  // never unlocked: the process ends holding it
  for (const std::string& path : live.paths) ::unlink(path.c_str());
  live.paths.clear();
}

int remove_stale_temp_files(const std::filesystem::path& folder, std::filesystem::file_time_type since) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
  int removed = 0;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& path = entries->path();
    const auto owner = temp_file_owner(path.filename().string());
    if (!owner || (*owner != 0 && process_running(*owner))) continue;
    std::error_code ignored;
    if (!entries->is_regular_file(ignored) || entries->is_symlink(ignored)) continue;
    const auto changed = entries->last_write_time(ignored);
    if (ignored || changed >= since) continue;
    if (std::filesystem::remove(path, ignored)) ++removed;
  }
  return removed;
}

namespace detail {

TempFile::TempFile(std::filesystem::path destination)
    : m_destination(std::move(destination)), m_target(link_target(m_destination)) {
  if (const char* cause = special_file_cause(m_target)) fail_write(m_destination, cause);
  const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
  const std::string stem = "." + m_target.filename().string() + ".";
  const std::string owner = "-" + std::to_string(::getpid()) + ".tmp";
  LiveTempFiles& live = live_temp_files();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = folder / (stem + random_suffix() + owner);
    // Listed in the same step as it is made, so that a process ending on a signal finds
    // every file it made.
    const std::lock_guard<std::recursive_mutex> lock(live.mutex);
    // 0666 lets the umask decide, as for any new file; O_EXCL never reuses a name.
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_path = std::move(candidate);
      live.paths.insert(m_path.string());
      try {
        keep_permissions_of(m_target);
      } catch (...) {
        close_quietly();
        ::unlink(m_path.c_str());
        live.paths.erase(m_path.string());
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
  if (m_path.empty()) return;
  LiveTempFiles& live = live_temp_files();
  const std::lock_guard<std::recursive_mutex> lock(live.mutex);
  ::unlink(m_path.c_str());
  live.paths.erase(m_path.string());
}

std::unique_lock<std::recursive_mutex> TempFile::hold_renames() {
  return std::unique_lock<std::recursive_mutex>(live_temp_files().mutex);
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
  const auto hold = hold_renames();
  if (std::rename(m_path.c_str(), m_target.c_str()) != 0) fail_errno(errno);
  live_temp_files().paths.erase(m_path.string());
  m_committed = true;
}

void TempFile::fail_errno(int error) const { fail_write(m_destination, errno_text(error)); }

}  // namespace detail

}  // namespace imaging
