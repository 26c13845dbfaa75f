// SPDX-License-Identifier: GPL-3.0-or-later
// Band geometry of the printer resolution pattern, shared by the pattern and by the
// analysis of its scan.
//
// The pattern is a stack of six bands, each 180 mm wide; a band's core is 90 printed pixels
// high (band width / margin2), with a 2 mm white margin above and below it. The same
// geometry is described in printer pixels ("pattern": sden = pden) or in the pixels of a
// scan made at sden ("scan"). Lengths in mm, densities per inch, pixel counts from mm2pix
// (nearest, ties to even) except the core height, which is truncated.
#pragma once

namespace lenticular {

/// The fixed parameters of the pattern, which the user cannot change.
struct PatternParameters {
  double margin1 = 2;              ///< black frame around the whole pattern, mm
  double margin2 = 2;              ///< white margin around the band area and above/below each core, mm
  int no_of_bands = 6;             ///< one reference band and up to five test bands
  double band_width = 180;         ///< mm
  double seq_margin_factor = 0.9;  ///< share of the free width spent on gaps between columns
};
inline constexpr PatternParameters pattern_parameters{};

enum class BandsKind { pattern, scan };

struct Bands {
  double margin2 = 0;  ///< mm
  double pden = 0;     ///< printing density, pixels per inch
  double sden = 0;     ///< density of the image described: pden for a pattern
  int margin2p = 0;    ///< mm2pix(margin2, sden)
  int no_of_bands = 0;
  double band_width = 0;     ///< mm
  int min_band_heightp = 0;  ///< T(sden / pden × band_width / margin2): the core
  int band_heightp = 0;      ///< core + 2 × margin2p
  double band_height = 0;    ///< band_heightp in mm at sden (not rounded)
  int band_widthp = 0;       ///< mm2pix(band_width, sden)
  double height = 0;         ///< no_of_bands × band_height, mm
  int heightp = 0;           ///< mm2pix(height, sden)
  double width = 0;          ///< band_width, mm
  int widthp = 0;            ///< mm2pix(width, sden)
};

/// The band geometry at printing density `pden` of an image made at `sden` (ignored for
/// kind "pattern", which uses pden). Example: scan at 2400 of a 720 ppi print: margin2p
/// 189, core 300, band 678 pixels high, 17008 wide. Throws CalibrationError ("Input
/// error") when a density is not a positive number or the bands would be absurdly large.
Bands make_bands(double pden, double sden, BandsKind kind,
                 const PatternParameters& parameters = pattern_parameters);

}  // namespace lenticular
