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

namespace imaging::detail {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int error_number;     // errno when the failure happened
  bool truncated;       // the data ended early
};

inline void on_jpeg_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->error_number = errno;
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are ignored except the early end of the data, which libjpeg would otherwise
// paper over with grey rows.
inline void on_jpeg_message(j_common_ptr info, int level) {
  if (level >= 0 || info->err->msg_code != JWRN_JPEG_EOF) return;
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->truncated = true;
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
  return manager;
}

}  // namespace imaging::detail
