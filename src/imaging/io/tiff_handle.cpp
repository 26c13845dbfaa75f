// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "imaging/io/tiff_detail.h"

namespace imaging::detail {

TiffHandle::TiffHandle(int fd, const std::filesystem::path& name, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    ::close(fd);
    m_message = "out of memory";
    return;
  }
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
  const bool flushed = TIFFGetMode(m_tiff) == O_RDONLY || TIFFFlush(m_tiff) == 1;
  TIFFClose(m_tiff);
  m_tiff = nullptr;
  return flushed && m_message.empty();
}

int TiffHandle::on_error(TIFF*, void* self, const char*, const char* format, va_list args) {
  auto* handle = static_cast<TiffHandle*>(self);
  if (handle->m_message.empty()) {
    handle->m_errno = errno;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    handle->m_message = text;
  }
  return 1;  // handled: the process-wide handler stays silent
}

double tiff_density(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  double exact = value;
  std::from_chars(text, result.ptr, exact);
  return exact;
}

}  // namespace imaging::detail
