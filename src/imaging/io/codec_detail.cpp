// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers every codec shares: extension table, messages, opening for reading, size guard.
#include "imaging/io/codec_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "imaging/errors.h"
#include "imaging/memory.h"

namespace imaging::detail {

// Maps extensions to formats and holds the guards that codecs share, which report failure by
// throwing through fail_read or fail_write. open_input yields a stream that closes itself, and
// check_decoded_size weighs the header's dimensions against half the physical memory. Profiles are
// filtered by mode in both directions. check_text bars ": " from keys, which lets text_record
// split a line built by text_line at the right place.
std::optional<Format> format_of(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: passing tolower a negative char value is undefined.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return Format::png;
  if (ext == ".jpg" || ext == ".jpeg") return Format::jpeg;
  if (ext == ".tif" || ext == ".tiff") return Format::tiff;
  if (ext == ".gif") return Format::gif;
  return std::nullopt;
}

std::string display_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() ? path.string() : name;
}

void fail_read(const std::filesystem::path& path, const std::string& cause) {
  throw ImageIoError("Cannot read " + display_name(path) + ": " + cause, cause);
}

void fail_write(const std::filesystem::path& path, const std::string& cause) {
  throw ImageIoError("Cannot write " + display_name(path) + ": " + cause, cause);
}

std::string errno_text(int error) { return std::generic_category().message(error); }

FilePtr open_input(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_read(path, errno_text(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    fail_read(path, errno_text(error));
  }
  // Opening a folder read-only succeeds on POSIX systems, so it has to be caught here.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    fail_read(path, "it is a folder, not a file");
  }
  // Limited to regular files, since a pipe or device can report size 0 and still deliver data.
  if (S_ISREG(info.st_mode) && info.st_size == 0) {
    ::close(fd);
    fail_read(path, "the file is empty");
  }
  std::FILE* file = ::fdopen(fd, "rb");
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  if (!file) {
    const int error = errno;
    ::close(fd);
    fail_read(path, errno_text(error));
  }
  return FilePtr(file);
}

unsigned long long decoded_size_limit() { return physical_memory_bytes() / 2; }

void check_decoded_size(const std::filesystem::path& path, long long width, long long height, int bands) {
  if (width <= 0 || height <= 0)
    fail_read(path, "invalid image size " + std::to_string(width) + " x " + std::to_string(height));
  const auto limit = decoded_size_limit();
  // Each factor is below 2^32, so the product of the first two cannot overflow.
  const auto pixels = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
  // Dividing the limit avoids overflow in pixels × bands: a limit of 8,000,000,000 bytes with 4
  // bands allows 2,000,000,000 pixels. bands must be above zero.
  if (width > 0x7fffffff || height > 0x7fffffff || pixels > limit / static_cast<unsigned>(bands)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the image of %lld x %lld pixels needs %.1f GB of memory, more than the %.1f GB this "
                  "computer allows for one image",
                  width, height, static_cast<double>(pixels) * bands / 1e9, static_cast<double>(limit) / 1e9);
    fail_read(path, text);
  }
}

// The result points into options, so it is valid only while that object lives and keeps its
// profile.
const IccProfile* profile_to_write(const WriteOptions& options, Mode mode) {
  return options.profile && profile_fits(*options.profile, mode) ? &*options.profile : nullptr;
}

std::optional<IccProfile> profile_read(const std::uint8_t* bytes, std::size_t size, Mode mode) {
  if (!bytes || size == 0) return std::nullopt;
  IccProfile profile{std::vector<std::uint8_t>(bytes, bytes + size)};
  if (!profile_fits(profile, mode)) return std::nullopt;
  return profile;
}

namespace {

bool printable(const std::string& text) {
  // Bytes from 0x80 up fail either way: a signed char makes them negative, an unsigned one puts
  // them above 0x7e.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace

void check_text(const std::filesystem::path& path, const std::vector<ImageText>& text) {
  for (const ImageText& record : text) {
    const std::string& key = record.key;
    // The empty test comes first because front() and back() need at least one character.
    if (key.empty() || key.size() > 79 || !printable(key) || key.front() == ' ' || key.back() == ' ' ||
        key.find(": ") != std::string::npos)
      fail_write(path, "\"" + key + "\" cannot name a text record (1 to 79 printable characters, no \": \")");
    if (!printable(record.value))
      fail_write(path, "the text record \"" + key + "\" holds characters other than printable ASCII");
  }
}

std::string text_line(const ImageText& record) { return record.key + ": " + record.value; }

ImageText text_record(std::string_view line, const std::string& fallback_key) {
  // The first ": " splits the line, so "Note: a: b" gives key "Note" and value "a: b". A separator
  // at position 0 would leave an empty key, so that line is kept whole.
  const auto colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return {fallback_key, std::string(line)};
  return {std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))};
}

}  // namespace imaging::detail
