// SPDX-License-Identifier: GPL-3.0-or-later
// Exceptions of the image library. Messages are written for the user: they name the
// thing and the cause ("Cannot read view007.png: not a PNG file").
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace imaging {

/// Any failure of an image operation: bad arguments, sizes that cannot be allocated.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A file could not be read or written; the message names the file and the cause.
class ImageIoError : public ImageError {
 public:
  using ImageError::ImageError;
  ImageIoError(const std::string& message, std::string cause) : ImageError(message), m_cause(std::move(cause)) {}
  /// The cause alone ("No space left on device"), for callers that name the file in their
  /// own words; empty when the thrower gave none.
  const std::string& cause() const { return m_cause; }

 private:
  std::string m_cause;
};

/// Thrown by long operations when their progress sink reports a cancel request.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("Cancelled") {}
};

}  // namespace imaging
