// SPDX-License-Identifier: GPL-3.0-or-later
// Exceptions of the image library. Messages are written for the user: they name the
// thing and the cause ("Cannot read view007.png: not a PNG file").
#pragma once

#include <stdexcept>
#include <string>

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
};

/// Thrown by long operations when their progress sink reports a cancel request.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("Cancelled") {}
};

}  // namespace imaging
