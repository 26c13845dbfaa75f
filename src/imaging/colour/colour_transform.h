// SPDX-License-Identifier: GPL-3.0-or-later
// Colour conversion between ICC profiles, done by LittleCMS 2 (the colour engine of the
// open imaging world; colour management is never written by hand here). A print for a
// press is converted from the views' profile to the print shop's CMYK profile, a CMYK view
// to sRGB for work, and a CMYK print back to sRGB to be shown as a soft proof.
//
// Rules:
// - Pixels are 8 bits a sample in the image modes: L (a grey profile), RGB and RGBA (an
//   RGB profile; alpha is copied when the result is RGB and dropped otherwise, since a
//   press prints every pixel) and CMYK (a CMYK profile; 0 is no ink, 255 full ink).
// - The result's mode follows from the destination profile: L, RGB (RGBA from RGBA) or
//   CMYK. Profiles of other colour spaces (Lab, n-colour) are refused.
// - The conversion is LittleCMS's own, with its default optimisation and the given
//   rendering intent and black point compensation, so its pixels are those any program
//   using LittleCMS with the same profiles, intent and flags makes.
// - Threads: a transform is built once (tens of milliseconds for a CMYK profile, whose
//   tables are precomputed then) and is read-only afterwards; LittleCMS keeps no per-call
//   state in it when built without its one-pixel cache, so one transform serves every
//   thread at once. The rows of an image are converted on every core.
// - Errors throw ImageError naming the profiles and LittleCMS's reason. LittleCMS's
//   messages go to the transform's own context, never to a process-wide handler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "imaging/icc_profile.h"
#include "imaging/image.h"

namespace imaging {

/// How colours outside the destination's gamut are brought in (the ICC rendering intents).
enum class RenderingIntent { Perceptual, RelativeColorimetric, Saturation, AbsoluteColorimetric };

/// "perceptual", "relative", "saturation" or "absolute": the names the command line and the
/// settings files use.
std::string intent_name(RenderingIntent intent);
/// Inverse of intent_name; empty for any other text.
std::optional<RenderingIntent> intent_from_name(const std::string& name);

/// The mode of the pixels a profile describes: L for grey, RGB, or CMYK; empty for any
/// other colour space or a profile too short to have a header.
std::optional<Mode> profile_mode(const IccProfile& profile);

/// "grey", "RGB" or "CMYK": a mode's colour space in words, for messages and summaries.
std::string colour_space_name(Mode mode);

/// The sRGB profile: LittleCMS's built-in sRGB, stored with a fixed creation date so that
/// every call gives the same bytes (views converted to it in two runs carry one profile).
/// The colour space of views that carry no profile, and of CMYK views converted for work.
IccProfile srgb_profile();

/// Reads an ICC profile file and checks that LittleCMS can use it. Throws ImageIoError
/// naming the file ("Cannot read press.icc: not an ICC profile (…)").
IccProfile read_icc_profile(const std::filesystem::path& path);

/// A conversion from one profile to another, built once and applied to any number of rows.
class ColourTransform {
 public:
  /// Pixels of mode `from` in the colour space of `source` to that of `destination`, with
  /// `intent` and, when `black_point_compensation`, the source's black mapped onto the
  /// destination's. Throws ImageError when `source` does not describe pixels of `from`,
  /// when `destination` is not a grey, RGB or CMYK profile, or when LittleCMS cannot link
  /// the two (a damaged profile, one that cannot serve as a destination).
  ColourTransform(const IccProfile& source, Mode from, const IccProfile& destination, RenderingIntent intent,
                  bool black_point_compensation = false);
  ColourTransform(ColourTransform&&) noexcept;
  ColourTransform& operator=(ColourTransform&&) noexcept;
  ~ColourTransform();

  Mode input_mode() const { return m_from; }
  /// L, RGB, RGBA (from RGBA into an RGB profile) or CMYK.
  Mode output_mode() const { return m_to; }

  /// Converts `width` pixels from `in` (input_mode) into `out` (output_mode). Safe to call
  /// from several threads at once.
  void convert_row(const std::uint8_t* in, std::uint8_t* out, int width) const;

  /// The image converted, its rows shared among the cores. Throws ImageError for an image
  /// of another mode than input_mode.
  Image convert(const Image& image) const;

 private:
  struct Engine;
  std::unique_ptr<Engine> m_engine;
  Mode m_from = Mode::RGB;
  Mode m_to = Mode::RGB;
};

}  // namespace imaging
