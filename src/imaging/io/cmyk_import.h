// SPDX-License-Identifier: GPL-3.0-or-later
// CMYK files (TIFF, JPEG) read for work: their inks become RGB, since no tool edits inks.
// A file that carries a CMYK profile is converted through it to sRGB by LittleCMS
// (relative colorimetric with black point compensation, the usual choice for bringing a
// press's colours to the screen's), and delivers the sRGB profile with a note of the
// profile it came from. A file without one is taken as plain inks on white paper:
// (255 − ink) × (255 − K) / 255 for each of R, G and B.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/colour/colour_transform.h"
#include "imaging/icc_profile.h"

namespace imaging::detail {

/// The colour a CMYK file delivers, known from its header: the profile read with its
/// pixels (sRGB when they are converted through the file's CMYK profile, else none) and
/// the CMYK profile they are converted from.
struct CmykColour {
  std::optional<IccProfile> profile;
  std::optional<IccProfile> converted_from;
};
/// From the profile bytes the file embeds (null or empty when none; a profile of another
/// colour space than CMYK counts as none).
CmykColour cmyk_colour(const std::uint8_t* icc, std::size_t size);

/// Converts rows of CMYK samples (0 no ink, 255 full ink) to RGB.
class CmykToRgb {
 public:
  /// Through `colour.converted_from` when there is one. Throws ImageError when LittleCMS
  /// cannot use that profile.
  explicit CmykToRgb(const CmykColour& colour);
  /// `width` pixels, 4 samples each, into 3 samples each.
  void convert(const std::uint8_t* cmyk, std::uint8_t* rgb, int width) const;

 private:
  std::optional<ColourTransform> m_transform;
};

}  // namespace imaging::detail
