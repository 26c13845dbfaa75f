// SPDX-License-Identifier: GPL-3.0-or-later
// A libtiff handle whose errors and warnings go to this handle only (never to the
// process-wide handlers, never to the terminal), so several files can be handled at once.
#pragma once

#include <tiffio.h>

#include <filesystem>
#include <string>

namespace imaging::detail {

class TiffHandle {
 public:
  /// Opens `fd` (which the handle then owns) with libtiff's `mode` ("r", "w", "w8").
  /// Returns a handle whose get() is null when libtiff refuses; message() says why.
  TiffHandle(int fd, const std::filesystem::path& name, const char* mode);
  ~TiffHandle();
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;

  TIFF* get() const { return m_tiff; }
  /// Flushes and closes; false when libtiff reported a failure on the way.
  bool close();
  /// The first error libtiff reported, empty when none. A warning of libtiff's JPEG codec
  /// that the data are damaged counts as an error: libjpeg would fill the picture in.
  const std::string& message() const { return m_message; }
  /// True when libtiff found the stored size of a lone uncompressed strip wrong (missing
  /// bytes, or more than the file holds) and guessed one: the pixels it would then read are
  /// whatever bytes follow.
  bool strip_size_guessed() const { return m_strip_size_guessed; }
  /// Forgets the errors reported so far (those that did not stop the directory being read).
  void clear_message() {
    m_message.clear();
    m_errno = 0;
  }
  /// errno at the first error (0 when it was not a system failure).
  int error_number() const { return m_errno; }

 private:
  static int on_error(TIFF*, void* self, const char* module, const char* format, va_list args);
  static int on_warning(TIFF*, void* self, const char* module, const char* format, va_list args);
  void record(const char* text);

  TIFF* m_tiff = nullptr;
  std::string m_message;
  int m_errno = 0;
  bool m_strip_size_guessed = false;
};

/// Reads a TIFF density (a float inside libtiff) back as the decimal the writer meant:
/// the shortest decimal that gives the same float, so 228.6 stays 228.6.
double tiff_density(float value);

}  // namespace imaging::detail
