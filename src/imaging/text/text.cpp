// SPDX-License-Identifier: GPL-3.0-or-later
// Laying out, measuring and drawing one line of text. Glyph positions are kept in 26.6
// fixed point and rounded to whole pixels per glyph, so a text measures the same whether
// it is drawn or only measured.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/text/text_detail.h"

namespace imaging {

namespace {

/// Code points of UTF-8 text; a malformed sequence gives U+FFFD and resynchronises.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(ok ? cp : U'\uFFFD');
    i += ok ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

struct PlacedGlyph {
  FT_UInt index = 0;
  int x = 0;  // pen position in whole pixels
};

struct Layout {
  std::vector<PlacedGlyph> glyphs;
  Box box;  // relative to the drawing origin
  int ascender = 0;
};

void load(FT_Face face, FT_UInt index, FT_Int32 flags) {
  if (FT_Load_Glyph(face, index, flags) != 0)
    throw ImageError(std::string("Cannot render a character with the font ") + (face->family_name ? face->family_name : ""));
}

Layout layout(const Font::Impl& font, std::string_view text) {
  FT_Face face = font.face;
  Layout out;
  out.ascender = detail::pixels(face->size->metrics.ascender);
  const std::vector<char32_t> chars = code_points(text);
  if (chars.empty()) return out;
  // Extents on a y-up grid with the baseline at 0; the pen line counts as drawn.
  int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  long position = 0;
  for (const char32_t c : chars) {
    PlacedGlyph g;
    g.index = FT_Get_Char_Index(face, c);
    g.x = detail::pixels(position);
    load(face, g.index, FT_LOAD_DEFAULT);
    const FT_GlyphSlot slot = face->glyph;
    position += slot->metrics.horiAdvance;
    x_max = std::max(x_max, detail::pixels(position));
    int gx0 = 0, gx1 = 0, gy0 = 0, gy1 = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_BBox cbox;
      FT_Outline_Get_CBox(&slot->outline, &cbox);
      gx0 = static_cast<int>(cbox.xMin >> 6);
      gy0 = static_cast<int>(cbox.yMin >> 6);
      gx1 = static_cast<int>((cbox.xMax + 63) >> 6);
      gy1 = static_cast<int>((cbox.yMax + 63) >> 6);
    } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
      gx0 = slot->bitmap_left;
      gx1 = slot->bitmap_left + static_cast<int>(slot->bitmap.width);
      gy1 = slot->bitmap_top;
      gy0 = slot->bitmap_top - static_cast<int>(slot->bitmap.rows);
    }
    x_min = std::min(x_min, g.x + gx0);
    x_max = std::max(x_max, g.x + gx1);
    y_min = std::min(y_min, gy0);
    y_max = std::max(y_max, gy1);
    out.glyphs.push_back(g);
  }
  out.box = {x_min, out.ascender - y_max, x_max, out.ascender - y_min};
  return out;
}

/// Coverage of one rendered glyph bitmap at (row, column), 0..255.
std::uint8_t coverage(const FT_Bitmap& bitmap, unsigned row, unsigned column) {
  const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
  return line[column];
}

}  // namespace

Box text_size(const Font& font, std::string_view text) { return layout(font.impl(), text).box; }

void draw_text(Image& image, int x, int y, std::string_view text, const Font& font, Colour colour) {
  const Font::Impl& impl = font.impl();
  const Layout lay = layout(impl, text);
  const Box& box = lay.box;
  if (box.width() <= 0 || box.height() <= 0 || image.empty()) return;
  // Glyphs are combined into one coverage mask first (overlaps take the larger
  // coverage), then the colour is blended in once.
  const auto mw = static_cast<std::size_t>(box.width());
  std::vector<std::uint8_t> mask(mw * static_cast<std::size_t>(box.height()), 0);
  for (const PlacedGlyph& g : lay.glyphs) {
    load(impl.face, g.index, FT_LOAD_DEFAULT | FT_LOAD_RENDER);
    const FT_GlyphSlot slot = impl.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    const int left = g.x + slot->bitmap_left - box.left;
    const int top = lay.ascender - slot->bitmap_top - box.top;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      const int my = top + static_cast<int>(r);
      if (my < 0 || my >= box.height()) continue;
      for (unsigned c = 0; c < bitmap.width; ++c) {
        const int mx = left + static_cast<int>(c);
        if (mx < 0 || mx >= box.width()) continue;
        std::uint8_t& m = mask[static_cast<std::size_t>(my) * mw + static_cast<std::size_t>(mx)];
        m = std::max(m, coverage(bitmap, r, c));
      }
    }
  }
  const int bands = image.bands();
  for (int my = 0; my < box.height(); ++my) {
    const int iy = y + box.top + my;
    if (iy < 0 || iy >= image.height()) continue;
    for (int mx = 0; mx < box.width(); ++mx) {
      const int ix = x + box.left + mx;
      const unsigned m = mask[static_cast<std::size_t>(my) * mw + static_cast<std::size_t>(mx)];
      if (ix < 0 || ix >= image.width() || m == 0) continue;
      std::uint8_t* p = image.pixel(ix, iy);
      for (int b = 0; b < bands; ++b) {
        // (background × (255 − m) + colour × m) / 255, rounded.
        const unsigned v = p[b] * (255 - m) + colour[static_cast<std::size_t>(b)] * m + 128;
        p[b] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
      }
    }
  }
}

}  // namespace imaging
