// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts through fontconfig and FreeType. Each Font holds its own FT_Library and face, so
// there is no process-wide font state; fontconfig is asked through a configuration that
// lives only for the lookup.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "imaging/errors.h"
#include "imaging/text/text_detail.h"

namespace imaging {

namespace {

// Turns a family name or a file path into an open FreeType face at a fixed pixel size. A family
// name is first resolved to a file here, then both routes meet in the private constructor, which
// fills the Impl that the accessors read.
std::filesystem::path resolve_family(const std::string& family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw ImageError("Cannot load the font configuration to find the font \"" + family + "\"");
  std::filesystem::path file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (pattern) {
    // Both substitutions must precede FcFontMatch: they add the configured aliases and fill in
    // unset properties.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    // The path string belongs to match, so it is copied into file before this frees it.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  if (file.empty()) throw ImageError("No font found for \"" + family + "\"");
  return file;
}

}  // namespace

Font::Font(const std::string& family, int pixel_size) : Font(resolve_family(family), pixel_size, true) {}

Font Font::from_file(const std::filesystem::path& file, int pixel_size) { return Font(file, pixel_size, true); }

// The unnamed bool only selects this overload. A throw below still destroys m_impl, which releases
// whatever was already opened.
Font::Font(const std::filesystem::path& file, int pixel_size, bool) : m_impl(std::make_unique<Impl>()) {
  if (pixel_size < 1) throw ImageError("Invalid font size " + std::to_string(pixel_size));
  m_impl->file = file;
  m_impl->pixel_size = pixel_size;
  if (FT_Init_FreeType(&m_impl->library) != 0) throw ImageError("Cannot start the font renderer");
  if (FT_New_Face(m_impl->library, file.c_str(), 0, &m_impl->face) != 0)
    throw ImageError("Cannot open the font file " + file.string());
  // Width 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(m_impl->face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
    throw ImageError("Cannot use the font " + file.filename().string() + " at " + std::to_string(pixel_size) +
                     " pixels");
}

// The face goes first, since FT_Done_FreeType also destroys the library's remaining faces.
Font::Impl::~Impl() {
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

// Defaulted here, where Impl is complete. A moved-from Font has a null m_impl, so only destroy it
// or assign to it.
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

int Font::pixel_size() const { return m_impl->pixel_size; }

std::string Font::family_name() const {
  return m_impl->face->family_name ? m_impl->face->family_name : std::string();
}

const std::filesystem::path& Font::file() const { return m_impl->file; }

// The metric is in 26.6 units: 928 (14.5 pixels) gives (928 + 32) >> 6 = 15.
int Font::ascender() const { return detail::pixels(m_impl->face->size->metrics.ascender); }

}  // namespace imaging
