// SPDX-License-Identifier: GPL-3.0-or-later
// De-ghost test pattern: layout, base views, level search, corrected and labelled rows.
#include "lenticular/calibration/ghost_pattern.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "imaging/ops/ops.h"
#include "imaging/text/text.h"
#include "lenticular/calibration/deghost_matrix.h"
#include "lenticular/calibration/test_tools.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

constexpr const char* input_error = "Input error";

imaging::Colour grey(int v) {
  const auto s = static_cast<std::uint8_t>(v);
  return {s, s, s, 255};
}

}  // namespace

// The keys here are the ones ghost_pattern_settings reads back, so a key changed in one place must
// change in the other. The limits are looser than the pattern's own: gmin may be entered up to 1,
// and ghost_pattern_layout then refuses values above ghost_gmax.
FormTable ghost_pattern_table(const std::string& os) {
  FormTable table;
  table.fields = {
      {"hppi", "Horizontal printing density (1/inch)", std::string(), "float", 1, no_limit},
      {"vppi", "Vertical printing density (1/inch)", std::string(), "float", 1, no_limit},
      {"nim", "Sequence length", 2LL, "integer", 2, no_limit},
      {"nsp", "Number of g values", 7LL, "integer", 2, no_limit},
      {"lpic", "Measured pitch (1/inch)", std::string(), "float", 1, no_limit},
      {"gmin", "Minimum g value", 0LL, "float", 0, 1},
      {"dg", "g increment", 0.03, "float", 0.0001, 1},
  };
  table.groups = {{"Pattern type",
                   {{"Black on white", std::string("BOW")}, {"White on black", std::string("WOB")}},
                   std::string("BOW"),
                   std::string("text")}};
  table.params = test_form_params(os, "Ghost pattern");
  return table;
}

GhostPatternSettings ghost_pattern_settings(const Settings& converted) {
  GhostPatternSettings s;
  s.hppi = converted.number("hppi");
  s.vppi = converted.number("vppi");
  s.nim = setting_count(converted, "nim");
  s.nsp = setting_count(converted, "nsp");
  s.lpic = converted.number("lpic");
  s.gmin = converted.number("gmin");
  s.dg = converted.number("dg");
  // Any text other than "WOB" selects black discs on white.
  s.type = converted.text("Pattern type") == "WOB" ? GhostPatternType::WOB : GhostPatternType::BOW;
  return s;
}

// The checks come first because dg and lpic are divisors further down and nim and nsp size the
// views.
GhostPatternLayout ghost_pattern_layout(const GhostPatternSettings& s) {
  require_positive("Horizontal printing density", s.hppi);
  require_positive("Vertical printing density", s.vppi);
  require_positive("Measured pitch", s.lpic);
  require_positive("g increment", s.dg);
  if (s.nim < 2) throw CalibrationError(input_error, "Sequence length must be at least 2");
  if (s.nsp < 2) throw CalibrationError(input_error, "Number of g values must be at least 2");
  if (!(s.gmin >= 0)) throw CalibrationError(input_error, "Minimum g value must not be negative");

  GhostPatternLayout layout;
  // Rows beyond the largest g are dropped; computed in double precision as written, so
  // (0.2 − 0.05) / 0.05 + 1 comes out at 4 rows.
  const double rows_max = (ghost_gmax - s.gmin) / s.dg + 1;
  // Written as a negated comparison so that a NaN is refused too. A minimum g of exactly 0.2 still
  // passes, with one row.
  if (!(rows_max >= 1))
    throw CalibrationError(
        input_error, "Minimum g value must not exceed the maximum g value of " + format_decimal(ghost_gmax));
  layout.nsp = s.nsp;
  // With gmin 0 and dg 0.03, rows_max is about 7.67: the default 7 rows stay, while 10 are cut to
  // 7. The comparison is made in double, so the conversion to int only runs on a value below nsp,
  // however small dg is.
  if (rows_max < s.nsp) {
    layout.nsp = static_cast<int>(truncate_to_int(rows_max));
    layout.messages.push_back({"Warning", "Number of g values reduced to " + std::to_string(layout.nsp) +
                                              " in order not to exceed the maximum g value of " +
                                              format_decimal(ghost_gmax)});
  }
  // At least one row exists here and g grows with r, so make_deghost_pattern can take back() as
  // the largest g.
  for (int r = 0; r < layout.nsp; ++r) layout.g_values.push_back(round_half_even(s.gmin + r * s.dg, 2));

  // A cell spans a whole number of lenticules, at most 1.26 inches. Example: a pitch of 60 gives
  // T(75.6) = 75 lenticules and a side of 31.75 mm, which is 900 pixels at 720 per inch. The cap
  // at 1e9 keeps the result within int.
  layout.nol = static_cast<int>(truncate_to_int(std::min(1.26 * s.lpic, 1e9)));
  if (layout.nol < 1) throw CalibrationError(input_error, "Measured pitch is too small for a pattern cell");
  layout.seqh = mm_per_inch * layout.nol / s.lpic;
  layout.seqw = s.nim * layout.seqh;
  // The nim views are all held at full size: check their total before converting.
  const double side = layout.seqh / mm_per_inch * s.vppi;
  const double gap = ghost_vmargin / mm_per_inch * s.vppi;
  // The height passed counts a gap after every row, one more than the finished views have.
  check_pattern_size("De-ghost pattern", s.nim * side, layout.nsp * (side + gap), s.nim);
  layout.seqhp = static_cast<int>(mm2pix(layout.seqh, s.vppi));
  layout.gap = static_cast<int>(mm2pix(ghost_vmargin, s.vppi));
  if (layout.seqhp < 1)
    throw CalibrationError(input_error, "De-ghost pattern cells would be less than a pixel");
  layout.font_size = layout.seqhp / 4;
  return layout;
}

imaging::Sequence ghost_base_views(const GhostPatternSettings& s, const GhostPatternLayout& layout) {
  const int side = layout.seqhp;
  const bool bow = s.type == GhostPatternType::BOW;
  const imaging::Colour background = grey(bow ? 255 : 0), disc = grey(bow ? 0 : 255);
  // The cell is drawn once and pasted into each view, so the discs are identical and differ only
  // in position.
  imaging::Image cell(side, side, imaging::Mode::L, background);
  const double centre = side / 2.0, radius = side / 8.0;
  // The comparison is strict and measured from pixel coordinates: a side of 8 has centre 4 and
  // radius 1, which marks the single pixel (4, 4).
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x - centre) * (x - centre) + (y - centre) * (y - centre) < radius * radius)
        cell.at(x, y) = disc[0];
  imaging::Sequence views;
  for (int i = 0; i < s.nim; ++i) {
    imaging::Image view(s.nim * side, side, imaging::Mode::L, background);
    // No two views have their disc in the same cell, so at any pixel at most one view differs from
    // the background. That leaves ghost_levels very few distinct vectors to test.
    imaging::paste(view, cell, i * side, 0);
    views.push_back(std::move(view));
  }
  return views;
}

GhostLevels ghost_levels(const imaging::Sequence& base_views, double g) {
  const Eigen::MatrixXd gm = calc_gm(static_cast<int>(base_views.size()), g);
  const auto vectors = distinct_view_vectors(base_views);
  // White is the outer loop, so the brightest white wins first and then the darkest black that
  // works with it. Example: two views and g = 0.1 give (48, 232), because 1.125 × 232 − 0.125 × 48
  // is exactly 255, while white 233 would need a black level of 57.
  for (int l2 = 255; l2 > ghost_l2_limit; --l2)
    for (int l1 = 0; l1 < ghost_l1_limit; ++l1)
      if (!correction_clips(gm, vectors, l1, l2)) return {l1, l2, true};
  return {ghost_l1_limit - 1, ghost_l2_limit + 1, false};
}

GhostPattern make_deghost_pattern(const GhostPatternSettings& s, imaging::Progress& progress) {
  GhostPattern pattern;
  pattern.layout = ghost_pattern_layout(s);
  const GhostPatternLayout& layout = pattern.layout;
  pattern.messages = layout.messages;

  progress.stage("Making base views...");
  const imaging::Sequence base = ghost_base_views(s, layout);
  // The largest g needs the most headroom, so its levels are used for all rows, which keeps their
  // contrast comparable. If none is found, the build goes on with the fallback pair.
  pattern.levels = ghost_levels(base, layout.g_values.back());
  if (!pattern.levels.found) pattern.messages.push_back({"Processing error", "g value is too high"});

  Settings& handover = pattern.handover;
  handover.set("hppi", s.hppi);
  handover.set("vppi", s.vppi);
  handover.set("pictw", layout.seqw);
  handover.set("lpi", s.lpic);
  handover.set("picth", layout.seqh * layout.nsp);
  handover.set("Sequence direction", std::string("LR"));
  handover.set("marginh", 5.0);
  handover.set("Alignment pattern position", std::string("ext"));
  handover.set("title", std::string("ghost pattern"));

  // g is written in its shortest form that reads back the same (0.0, 0.03, 0.12).
  std::optional<imaging::Font> font;
  if (layout.font_size >= 1) font.emplace("Arial", layout.font_size);
  const imaging::Colour ink = s.type == GhostPatternType::BOW ? imaging::black : imaging::white;

  const int width = s.nim * layout.seqhp;
  const int height = layout.nsp * (layout.seqhp + layout.gap) - layout.gap;
  // The views start black, so the gaps and the skipped rows need no painting.
  for (int i = 0; i < s.nim; ++i) pattern.views.emplace_back(width, height, imaging::Mode::L, imaging::black);

  progress.stage("Correcting rows...");
  for (int r = 0; r < layout.nsp; ++r) {
    progress.check();
    progress.fraction(static_cast<double>(r) / layout.nsp);
    const double g = layout.g_values[r];
    // Each row is corrected with the matrix of its own g. No progress object is passed on, so the
    // fraction advances per row and a cancel request takes effect between rows.
    CorrectedViews row = compute_corrected(calc_gm(s.nim, g), base, pattern.levels.l1, pattern.levels.l2);
    // Recorded before the skip, so black_rows keeps one entry per row.
    pattern.black_rows.push_back(row.clipped);
    if (row.clipped) continue;
    for (int i = 0; i < s.nim; ++i) {
      // The label is drawn after the correction, so its ink is not altered by it, and it sits at
      // the same place in every view.
      if (font) imaging::draw_text(row.corrected[i], 0, 0, format_decimal(g), *font, ink);
      imaging::paste(pattern.views[i], row.corrected[i], 0, r * (layout.seqhp + layout.gap));
    }
  }
  progress.fraction(1);
  return pattern;
}

InterlacedPrint interlace_ghost_pattern(const GhostPattern& pattern, imaging::Filter filter,
                                        imaging::Progress& progress) {
  return interlace_print(pattern.views, interlace_print_settings(pattern.handover, filter), progress);
}

}  // namespace lenticular
