// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/cmyk_import.h"

namespace imaging::detail {

// Picks one of two routes from CMYK to RGB. A usable embedded profile fills both fields, and the
// constructor builds a transform from it; otherwise both stay empty and convert works the inks out
// by arithmetic.
CmykColour cmyk_colour(const std::uint8_t* icc, std::size_t size) {
  if (!icc || size == 0) return {};
  IccProfile cmyk{std::vector<std::uint8_t>(icc, icc + size)};
  if (!profile_fits(cmyk, Mode::CMYK)) return {};
  return {srgb_profile(), std::move(cmyk)};
}

CmykToRgb::CmykToRgb(const CmykColour& colour) {
  if (colour.converted_from)
    m_transform.emplace(*colour.converted_from, Mode::CMYK, srgb_profile(), RenderingIntent::RelativeColorimetric,
                        true);
}

void CmykToRgb::convert(const std::uint8_t* cmyk, std::uint8_t* rgb, int width) const {
  if (m_transform) {
    m_transform->convert_row(cmyk, rgb, width);
    return;
  }
  for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const int paper_k = 255 - cmyk[3];
    // Adding 127 rounds to the nearest value: ink 100 with K 55 gives (155 × 200 + 127) / 255 =
    // 122.
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>(((255 - cmyk[c]) * paper_k + 127) / 255);
  }
}

}  // namespace imaging::detail
