// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/lens_simulation_form.h"

#include <algorithm>
#include <cmath>

#include "imaging/io/image_rows.h"
#include "lenticular/display/print_preview.h"
#include "lenticular/numbers.h"

namespace lenticular {

// Describes the lens simulation's form, turns its converted values into settings, and sizes and
// shrinks the print for showing on screen. The field keys in the table are the same strings the
// reading functions look up, so a key has to change in both places. The readers convert no units
// themselves: lengths must reach them in mm. Shrinking averages only along the lenses and keeps
// every pixel across them, because the taps of the simulation count in those pixels.
FormTable lens_simulation_table(const std::string& os, bool inch, double print_lpi, bool last_print) {
  const std::string unit = inch ? " (inch)" : " (mm)";
  const double scale = inch ? 1 / 25.4 : 1;
  FormTable table;
  table.fields = {
      {"lpi", "Lens pitch (1/inch)", SettingValue(round_half_even(print_lpi, 4)), "float", 1, no_limit},
      {"angle", "Viewing angle (degrees)", SettingValue(30LL), "float", 1, 179},
      {"distance", "Viewing distance" + unit, SettingValue(inch ? 40.0 : 1000.0), "float", 10 * scale, no_limit},
      {"eye", "Eye position" + unit, SettingValue(0LL), "float", -no_limit, no_limit},
      {"phase", "Phase (lenses)", SettingValue(0LL), "float", -no_limit, no_limit},
      {"aperture", "Aperture (print pixels)", SettingValue(1LL), "float", 0.01, no_limit},
      {"span", "Walk span" + unit, SettingValue(inch ? 12.0 : 300.0), "float", 0, no_limit},
      {"frames", "Walk frames", SettingValue(15LL), "integer", 2, 200},
  };
  // The choice is offered only when there is a last print to choose; otherwise the converted
  // values hold no "Print" entry.
  if (last_print)
    table.groups = {{"Print", {{"Last print", SettingValue(std::string("last"))}, {"Print file", SettingValue(std::string("file"))}},
                     SettingValue(std::string("last"))}};
  table.params = form_params(os, "Lens simulation");
  return table;
}

// lens_lpi is set from the form every time, so the fallback to the print's own cell does not apply
// here. The form has no upper limit for the aperture; check_lens_settings holds it to the print's
// width later.
LensSimulationSettings lens_simulation_settings(const Settings& converted) {
  LensSimulationSettings settings;
  settings.lens_lpi = converted.number("lpi");
  settings.angle = converted.number("angle");
  settings.distance = converted.number("distance");
  settings.eye = converted.number("eye");
  settings.phase = converted.number("phase");
  settings.aperture = converted.number("aperture");
  return settings;
}

LensWalk lens_walk(const Settings& converted) {
  return {static_cast<int>(converted.whole("frames")), converted.number("span")};
}

// Looks for the entry before reading it, since the form may lack the choice. False therefore also
// covers a form without a last print.
bool asks_for_print_file(const Settings& converted) {
  return converted.contains("Print") && converted.text("Print") == "file";
}

// Whole print pixels averaged into one block, rounded down so that detail is not lost: 1000 pixels
// shown on 300 give 3, and 200 on 300 give 1, as a print is never enlarged.
int along_factor(int length, int shown) { return std::max(1, length / std::max(shown, 1)); }

ShownSize shown_size(const SimulatedPrint& print, const LensLayout& layout, double density, bool true_size,
                     int room_width, int room_height) {
  // Millimetres on the print: across the lenses each lens, along them the print's pixels.
  const double lenses_mm = layout.count * layout.pitch * 25.4 / print.density;
  // Falls back to the density across the lenses, which amounts to square pixels.
  const double along_mm = print.length * 25.4 / (print.length_density > 0 ? print.length_density : print.density);
  const double width_mm = print.horizontal ? along_mm : lenses_mm;
  const double height_mm = print.horizontal ? lenses_mm : along_mm;
  double scale = density;  // screen pixels per print mm
  // The smaller ratio makes both sides fit and keeps the proportions: 100 × 50 mm in a room of 800
  // × 600 gets scale 8 and becomes 800 × 400. The screen density then plays no part.
  if (!true_size) scale = std::min(room_width / width_mm, room_height / height_mm);
  const auto pixels = [](double v) { return static_cast<int>(std::clamp(std::floor(snap_whole(v)), 1.0, 32767.0)); };
  return {pixels(width_mm * scale), pixels(height_mm * scale)};
}

namespace {

// The averaging blocks: one pixel across the lenses, along_factor along them.
PrintPreview along_blocks(int width, int height, imaging::Mode mode, const SimulatedPrint& print, int shown) {
  const int along = print.horizontal ? width : height;
  // 1000 pixels shown on 300 have factor 3 and give 333 blocks, at least as many as are shown.
  const int blocks = std::max(1, along / along_factor(along, shown));
  return print.horizontal ? PrintPreview(width, height, mode, blocks, height)
                          : PrintPreview(width, height, mode, width, blocks);
}

}  // namespace

// The result is as wide across the lenses as the print, so a LensFrame made for the print fits it
// unchanged.
imaging::Image prepare_print(const imaging::Image& image, const SimulatedPrint& print, int shown) {
  PrintPreview blocks = along_blocks(image.width(), image.height(), image.mode(), print, shown);
  blocks.add(image, 0);
  return blocks.image().share();
}

imaging::Image prepare_print_file(const std::filesystem::path& path, const SimulatedPrint& print, int shown,
                                  imaging::Progress& progress) {
  progress.stage("Reading the print...");
  // Stays empty until the header callback has the file's size and mode. The band callback
  // dereferences it, so the header must come first.
  std::optional<PrintPreview> blocks;
  int height = 1;
  imaging::read_image_rows(
      path, 256,
      [&](const imaging::Image& band, int first) {
        progress.check();
        blocks->add(band, first);
        progress.fraction(static_cast<double>(first + band.height()) / height);
      },
      [&](const imaging::ImageInfo& info) {
        height = info.height;
        blocks.emplace(along_blocks(info.width, info.height, info.mode, print, shown));
      });
  return blocks->image().share();
}

// A drag over the full shown width moves the eye by the whole span: with 300 mm on 600 pixels, 60
// pixels to the right add 30 mm. The result is not limited to the span.
double eye_after_drag(double eye, int dx, int shown_width, double span) {
  return eye + span * dx / std::max(shown_width, 1);
}

}  // namespace lenticular
