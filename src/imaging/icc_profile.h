// SPDX-License-Identifier: GPL-3.0-or-later
// ICC colour profiles as image files embed them (PNG iCCP, JPEG APP2, the TIFF tag, GIF's
// ICCRGBG1 extension). The profile of the views is carried, as bytes, to every file made
// from them, so a print made from Adobe RGB photographs prints as Adobe RGB; colours are
// converted only where a press's profile is asked for, or where CMYK views are read for
// work (colour/colour_transform.h). Like the resolution, a profile travels beside the
// images, never inside each one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace imaging {

/// An ICC profile, unparsed.
struct IccProfile {
  std::vector<std::uint8_t> bytes;
  bool operator==(const IccProfile&) const = default;
};

/// True when the profile's data colour space suits images of `mode`: grey ('GRAY') for L,
/// RGB ('RGB ') for RGB and RGBA, 'CMYK' for CMYK. A profile too short to have a header
/// suits nothing.
bool profile_fits(const IccProfile& profile, Mode mode);

/// The profile's description as profile tools show it ("Adobe RGB (1998)"), read from its
/// 'desc' tag (ICC v2 text description or v4 multi-localised text, the first record);
/// "an unnamed profile" when it has none that can be read.
std::string profile_name(const IccProfile& profile);

}  // namespace imaging
