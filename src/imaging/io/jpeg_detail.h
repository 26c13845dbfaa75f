// SPDX-License-Identifier: GPL-3.0-or-later
// libjpeg error plumbing shared by the JPEG reader and writer: errors longjmp back to the
// C-style function that called libjpeg, with the message and errno kept for the C++ side.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace imaging::detail {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int error_number;     // errno when the failure happened
  bool truncated;       // the data ended early
  bool damaged;         // a warning that the data are damaged; `message` says which
};

/// The damage a libjpeg warning reports, without libjpeg's "Corrupt JPEG data: ", or null
/// for a warning that leaves the picture whole (bytes between segments, a bad ICC marker,
/// an unusual but readable header). Damage is what libjpeg would otherwise paper over with
/// grey or shifted rows: data that end early or run into a marker, a missing restart
/// marker, a code that is in no table.
inline const char* jpeg_damage(const char* text) {
  static constexpr char corrupt[] = "Corrupt JPEG data: ";
  if (std::strncmp(text, corrupt, sizeof corrupt - 1) == 0) {
    const char* what = text + sizeof corrupt - 1;
    if (std::strstr(what, "extraneous bytes") || std::strstr(what, "ICC")) return nullptr;
    return what;
  }
  if (std::strcmp(text, "Premature end of JPEG file") == 0) return "premature end of the data";
  return nullptr;
}

inline void on_jpeg_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->error_number = errno;
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings of damaged data end the read (the early end of the data as a truncated file);
// the others are ignored.
inline void on_jpeg_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (info->err->msg_code == JWRN_JPEG_EOF) {
    errors->truncated = true;
    std::longjmp(errors->jump, 1);
  }
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  const char* damage = jpeg_damage(text);
  if (!damage) return;
  std::snprintf(errors->message, sizeof errors->message, "%s", damage);
  errors->damaged = true;
  std::longjmp(errors->jump, 1);
}

/// Sets up `errors` (the first member of the struct holds the manager) for `info`.
inline jpeg_error_mgr* jpeg_errors_init(JpegErrors* errors) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
  manager->error_exit = on_jpeg_error;
  manager->emit_message = on_jpeg_message;
  errors->message[0] = 0;
  errors->error_number = 0;
  errors->truncated = false;
  errors->damaged = false;
  return manager;
}

}  // namespace imaging::detail
