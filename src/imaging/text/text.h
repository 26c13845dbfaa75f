// SPDX-License-Identifier: GPL-3.0-or-later
// TrueType text: measuring and drawing a line of text in a font at a pixel size.
//
// Rules shared by the text functions:
// - The drawing origin is the left end of the font's ascender line (the top of the line
//   box): the baseline lies `ascender()` pixels below it, as common imaging libraries
//   place text by default.
// - Bounding boxes are (left, top, right, bottom) relative to that origin, right and
//   bottom excluded. A box holds every pixel the text draws and the pen line from the
//   origin's column to the end of the last advance on the baseline, so left ≤ 0 and
//   bottom ≥ ascender() for any non-empty text; empty text gives (0, 0, 0, 0).
// - Text is UTF-8 on one line; glyphs are hinted and anti-aliased; no kerning.
// - A Font owns its FreeType handle; it is used by one thread at a time.
// - Errors throw ImageError.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace imaging {

class Font {
 public:
  /// The font fontconfig chooses for `family` ("Arial" resolves to the metric-compatible
  /// Liberation Sans where Arial is not installed), at `pixel_size` pixels per em (≥ 1).
  /// Throws ImageError when no font file resolves or it cannot be opened.
  Font(const std::string& family, int pixel_size);
  /// A font file opened directly. Throws ImageError when it cannot be opened.
  static Font from_file(const std::filesystem::path& file, int pixel_size);

  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  int pixel_size() const;
  /// The family name the font file states ("Liberation Sans").
  std::string family_name() const;
  const std::filesystem::path& file() const;
  /// Pixels from the ascender line down to the baseline.
  int ascender() const;

  /// The FreeType objects behind the font (text_detail.h), for the text functions.
  struct Impl;
  const Impl& impl() const { return *m_impl; }

 private:
  Font(const std::filesystem::path& file, int pixel_size, bool);
  std::unique_ptr<Impl> m_impl;
};

/// The bounding box of `text` drawn with `font` at origin (0, 0).
Box text_size(const Font& font, std::string_view text);

/// Draws `text` with its origin at (x, y) onto `image`, blending `colour` by the glyphs'
/// coverage in every band (an L image uses colour[0]; an RGBA image blends alpha toward
/// colour[3] too). Pixels outside the image are skipped.
void draw_text(Image& image, int x, int y, std::string_view text, const Font& font, Colour colour);

}  // namespace imaging
