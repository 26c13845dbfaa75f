// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/io/codec_detail.h"
#include "imaging/io/jpeg_detail.h"
#include "imaging/io/tiff_detail.h"

namespace imaging::detail {

// Owns fd on every path: a failed open leaves it to be closed here, and after a successful one
// TIFFClose closes it. The callbacks keep `this`, so the object must not move while the file is
// open.
TiffHandle::TiffHandle(int fd, const std::filesystem::path& name, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    ::close(fd);
    m_message = "out of memory";
    return;
  }
  // No single allocation of libtiff's own (tag arrays, strip buffers) past what one
  // decoded image may take.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(decoded_size_limit()));
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, this);
  m_tiff = TIFFFdOpenExt(fd, name.filename().c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  if (!m_tiff) {
    ::close(fd);
    if (m_message.empty()) m_message = "libtiff cannot open it";
  }
}

TiffHandle::~TiffHandle() {
  if (m_tiff) TIFFClose(m_tiff);
}

bool TiffHandle::close() {
  if (!m_tiff) return false;
  // A handle opened for reading has nothing to flush. TIFFClose returns no status, but errors
  // during it still reach on_error, so m_message is tested only afterwards.
  const bool flushed = TIFFGetMode(m_tiff) == O_RDONLY || TIFFFlush(m_tiff) == 1;
  TIFFClose(m_tiff);
  m_tiff = nullptr;
  return flushed && m_message.empty();
}

void TiffHandle::record(const char* text) {
  if (!m_message.empty()) return;
  m_message = text;
}

int TiffHandle::on_error(TIFF*, void* self, const char*, const char* format, va_list args) {
  auto* handle = static_cast<TiffHandle*>(self);
  if (handle->m_message.empty()) {
    // Saved before vsnprintf, which may itself change errno.
    handle->m_errno = errno;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    handle->record(text);
  }
  return 1;  // handled: the process-wide handler stays silent
}

int TiffHandle::on_warning(TIFF*, void* self, const char* module, const char* format, va_list args) {
  auto* handle = static_cast<TiffHandle*>(self);
  static constexpr char guessed[] = "Bogus \"StripByteCounts\"";
  // Matches the start of the unexpanded format string; `sizeof guessed - 1` leaves out the
  // terminating zero.
  if (std::strncmp(format, guessed, sizeof guessed - 1) == 0) handle->m_strip_size_guessed = true;
  // Other warnings (unknown tags, odd but usable values) leave the picture as it is.
  if (!module || std::strcmp(module, "JPEGLib") != 0) return 1;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  // A null result means harmless. Recorded damage leaves m_errno untouched and, being first, keeps
  // later errors from replacing it.
  if (const char* damage = jpeg_damage(text)) handle->record(("JPEG: " + std::string(damage)).c_str());
  return 1;
}

double tiff_density(float value) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that identifies the float: 228.6f,
  // about 228.600006 when widened directly, becomes "228.6" and is parsed again as a double.
  const auto result = std::to_chars(text, text + sizeof text, value);
  double exact = value;
  std::from_chars(text, result.ptr, exact);
  return exact;
}

}  // namespace imaging::detail
