// SPDX-License-Identifier: GPL-3.0-or-later
// The Lens simulation window's form and what the window shows: the lens and the eye as a
// user enters them, the walk, and the size of the picture on the monitor (at true size,
// each lens as wide as on the print, or fitted to the room). Lengths in mm (the form asks
// inches when the preference says so and converts), densities per inch.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/display/lens_simulation.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// The form ("Lens simulation settings"): lpi "Lens pitch (1/inch)" (pre-filled with the
/// pitch the print realises, > 0), angle "Viewing angle (degrees)" (30, 1 … 179), distance
/// "Viewing distance (mm)" (1000, at least 10), eye "Eye position (mm)" (0), phase "Phase
/// (lenses)" (0), aperture "Aperture (print pixels)" (1, at least 0.01), span "Walk span
/// (mm)" (300, at least 0) and frames "Walk frames" (15, 2 … 200); lengths in inches when
/// `inch`. With `last_print`, the group "Print": "Last print" `last` (the default) or
/// "Print file" `file`.
FormTable lens_simulation_table(const std::string& os, bool inch, double print_lpi, bool last_print);

/// The walk: `frames` eye positions across `span` mm, centred on the eye of the settings.
struct LensWalk {
  int frames = 15;
  double span = 300;
  bool operator==(const LensWalk&) const = default;
};

/// From the submitted form (lengths in mm). Throws SettingsError for a missing key.
LensSimulationSettings lens_simulation_settings(const Settings& converted);
LensWalk lens_walk(const Settings& converted);
/// True when the form asks for a print file rather than the last print.
bool asks_for_print_file(const Settings& converted);

/// How many print pixels along the lenses the window averages into one, so that the
/// prepared print keeps at least `shown` pixels along them (at least 1). The lens acts
/// across the lenses only, so averaging along them first changes the picture by rounding
/// alone.
int along_factor(int length, int shown);

/// The picture's size on a monitor of `density` pixels per mm: at true size each lens is
/// 25.4 / L mm wide and each print pixel along the lenses 25.4 / length_density mm long;
/// fitted, the same shape scaled to fit room_width × room_height. At least 1 × 1.
struct ShownSize {
  int width = 1;
  int height = 1;
  bool operator==(const ShownSize&) const = default;
};
ShownSize shown_size(const SimulatedPrint& print, const LensLayout& layout, double density, bool true_size,
                     int room_width, int room_height);

/// The print as the window keeps it, so that a move of the eye only recomputes the lenses:
/// averaged along the lenses (along_factor) to keep at least `shown` pixels along them,
/// full across them. Its simulated picture differs from the whole print's by rounding
/// alone. Reports "Reading the print..." and the fraction read; stops with
/// imaging::Cancelled.
imaging::Image prepare_print(const imaging::Image& image, const SimulatedPrint& print, int shown);
imaging::Image prepare_print_file(const std::filesystem::path& path, const SimulatedPrint& print, int shown,
                                  imaging::Progress& progress = imaging::no_progress());

/// The eye after a drag of `dx` screen pixels across a picture `shown_width` pixels wide:
/// the whole width walks the whole span (a drag to the right moves the eye right).
double eye_after_drag(double eye, int dx, int shown_width, double span);

}  // namespace lenticular
