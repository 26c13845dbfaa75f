// SPDX-License-Identifier: GPL-3.0-or-later
// What the text functions share privately: the FreeType objects behind a Font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "imaging/text/text.h"

namespace imaging {

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::filesystem::path file;
  int pixel_size = 0;
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();
};

namespace detail {

/// A 26.6 fixed-point length in whole pixels, halves rounded up.
inline int pixels(long value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace detail
}  // namespace imaging
