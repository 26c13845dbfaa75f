// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/press_colour.h"

#include <filesystem>
#include <stdexcept>

#include "imaging/ops/ops.h"

namespace lenticular {

namespace {

using imaging::Mode;

// Keeps just the last path component, so "/jobs/press.icc" reads "press.icc" in messages and
// summaries.
std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Runs while PressConversion's members are initialised, so a profile without a usable mode is
// refused before either transform is built from it.
imaging::IccProfile read_press_profile(const PressColour& colour) {
  imaging::IccProfile profile = imaging::read_icc_profile(colour.output_profile);
  if (!imaging::profile_mode(profile))
    throw std::invalid_argument("The output profile " + file_name(colour.output_profile) + " (\"" +
                                imaging::profile_name(profile) +
                                "\") is not a grey, RGB or CMYK profile; a print can be converted to those only");
  return profile;
}

std::string intent_words(imaging::RenderingIntent intent) {
  switch (intent) {
    case imaging::RenderingIntent::Perceptual: return "perceptual";
    case imaging::RenderingIntent::RelativeColorimetric: return "relative colorimetric";
    case imaging::RenderingIntent::Saturation: return "saturation";
    case imaging::RenderingIntent::AbsoluteColorimetric: return "absolute colorimetric";
  }
  // Reached only by a value outside the enumerators; without it the function would run off its
  // end.
  return "relative colorimetric";
}

}  // namespace

// Members initialise in the order the class declares them, and later ones read earlier ones:
// m_to_press needs m_press and m_grey_as_rgb, and m_to_screen needs m_to_press's output mode. Keep
// that order when adding or moving fields.
PressConversion::PressConversion(const PressColour& colour, const std::optional<imaging::IccProfile>& views_profile,
                                 Mode views_mode)
    : m_colour(colour),
      m_press(read_press_profile(colour)),
      m_assumed_srgb(!views_profile),
      m_grey_as_rgb(!views_profile && views_mode == Mode::L),
      m_to_press(views_profile ? *views_profile : imaging::srgb_profile(), m_grey_as_rgb ? Mode::RGB : views_mode,
                 m_press, colour.intent, colour.black_point_compensation),
      m_to_screen(m_press, m_to_press.output_mode(), imaging::srgb_profile(),
                  imaging::RenderingIntent::RelativeColorimetric) {}

imaging::Image PressConversion::convert(const imaging::Image& rows) const {
  // m_to_press was built for RGB input in this case, so L rows must be spread before they reach
  // it.
  if (m_grey_as_rgb) return m_to_press.convert(imaging::convert(rows, Mode::RGB));
  return m_to_press.convert(rows);
}

// Expects rows that convert() returned: m_to_screen takes the press mode, not the views' mode.
imaging::Image PressConversion::proof(const imaging::Image& converted) const { return m_to_screen.convert(converted); }

std::string press_colour_text(const PressConversion& conversion) {
  const PressColour& colour = conversion.colour();
  return imaging::colour_space_name(conversion.mode()) + ", " + file_name(colour.output_profile) + " (\"" +
         imaging::profile_name(conversion.profile()) + "\"), " + intent_words(colour.intent) + " intent" +
         (colour.black_point_compensation ? ", black point compensation" : "");
}

// Profile-less grey views get this note too, since only the missing profile counts.
std::string assumed_srgb_note(const PressConversion& conversion) {
  return conversion.assumed_srgb() ? "The views carry no colour profile: sRGB was assumed for them." : "";
}

// Does not check the views' mode; the caller decides when the note applies.
std::string cmyk_views_note(const imaging::IccProfile& converted_from) {
  return "The views are CMYK (\"" + imaging::profile_name(converted_from) + "\") and were converted to sRGB for work.";
}

}  // namespace lenticular
