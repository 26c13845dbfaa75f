// SPDX-License-Identifier: GPL-3.0-or-later
// The colours a print is made in for the press. Offset and large-format print shops take
// files made for their press's ICC profile, usually CMYK; a print sent as RGB is converted
// by someone else's defaults, and the thin view columns of an interlaced print suffer most
// from a bad conversion. So the print can be converted here, from the views' colour space
// (their profile, or sRGB when they carry none) to the press's profile, with the rendering
// intent and black point compensation the shop asks for.
//
// The conversion is the last change to the print's colours: it runs band by band after the
// calibration, so the targets and the cells are converted like everything else, and only
// what is drawn after it (crop marks, the slug) is drawn in the press's own inks. Each
// band is converted on every core through one LittleCMS transform (see
// imaging/colour/colour_transform.h), so a print converted band by band is the print
// converted whole.
//
// The screen shows the converted print as a soft proof: its colours brought back to sRGB
// (relative colorimetric, without black point compensation, so the press's black shows as
// dull as it prints).
#pragma once

#include <optional>
#include <string>

#include "imaging/colour/colour_transform.h"
#include "imaging/icc_profile.h"
#include "imaging/image.h"
#include "imaging/io/row_sink.h"

namespace lenticular {

/// The press's colours as a job asks for them: the profile file (empty: the views' colours,
/// no conversion), the rendering intent (relative colorimetric by default) and black point
/// compensation.
struct PressColour {
  std::string output_profile;
  imaging::RenderingIntent intent = imaging::RenderingIntent::RelativeColorimetric;
  bool black_point_compensation = false;
  bool operator==(const PressColour&) const = default;
  bool converts() const { return !output_profile.empty(); }
};

/// The conversion of a print's rows to the press's colours, checked and built before any
/// work.
class PressConversion {
 public:
  /// Reads colour.output_profile and builds the conversion from `views_profile` (sRGB when
  /// empty; grey views without a profile are taken as sRGB's grey) for views of
  /// `views_mode`. Throws imaging::ImageIoError naming the file when it cannot be read or
  /// is no ICC profile, std::invalid_argument when it is not a grey, RGB or CMYK profile,
  /// imaging::ImageError when LittleCMS cannot convert between the two profiles.
  PressConversion(const PressColour& colour, const std::optional<imaging::IccProfile>& views_profile,
                  imaging::Mode views_mode);

  /// The mode of the converted rows, the print file's: CMYK for a CMYK profile, L, RGB, or
  /// RGBA (RGBA views into an RGB profile).
  imaging::Mode mode() const { return m_to_press.output_mode(); }
  /// The profile the print file embeds: the press's, byte for byte.
  const imaging::IccProfile& profile() const { return m_press; }
  /// True when the views carry no profile and were taken as sRGB.
  bool assumed_srgb() const { return m_assumed_srgb; }
  const PressColour& colour() const { return m_colour; }

  /// The rows (of the views' mode) in the press's colours.
  imaging::Image convert(const imaging::Image& rows) const;
  /// Rows in the press's colours as the screen shows them: sRGB (RGBA from RGBA).
  imaging::Image proof(const imaging::Image& converted) const;

 private:
  PressColour m_colour;
  imaging::IccProfile m_press;
  bool m_assumed_srgb = false;
  bool m_grey_as_rgb = false;  // grey views without a profile, spread to RGB for sRGB
  imaging::ColourTransform m_to_press;
  imaging::ColourTransform m_to_screen;
};

/// "CMYK, press.icc ("Coated FOGRA39"), relative colorimetric intent, black point
/// compensation": the colour space of the print file and how it is reached.
std::string press_colour_text(const PressConversion& conversion);

/// The summary's note when the views carry no colour profile: "The views carry no colour
/// profile: sRGB was assumed for them." Empty otherwise.
std::string assumed_srgb_note(const PressConversion& conversion);

/// The summary's note for views read from CMYK files through their profile: "The views are
/// CMYK ("U.S. Web Coated (SWOP) v2") and were converted to sRGB for work."
std::string cmyk_views_note(const imaging::IccProfile& converted_from);

/// A row sink that converts each band before passing it on; `out` takes rows of the
/// conversion's mode. Rows may arrive in bands of any height.
class ConvertingSink : public imaging::RowSink {
 public:
  ConvertingSink(imaging::RowSink& out, const PressConversion& conversion) : m_out(out), m_conversion(conversion) {}
  void write(const imaging::Image& rows) override { m_out.write(m_conversion.convert(rows)); }
  void finish() override { m_out.finish(); }

 private:
  imaging::RowSink& m_out;
  const PressConversion& m_conversion;
};

}  // namespace lenticular
