// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences: their form table, the typed record the tools read, and the record
// conversions used when they are loaded at start-up or changed in their form.
//
// The preferences file is a settings file ("preferences.txt" in the per-user data
// folder). The form writes it only with values it accepts; loading it checks every value
// by the same rule, and one it refuses keeps the factory value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imaging/resample/resample.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// The preferences every tool reads. Codes 0..5 of the interpolations are the resampling
/// filters (nearest, Lanczos, bilinear, bicubic, box, Hamming) and the spline orders.
struct Preferences {
  double gamma = 0.06;              // de-ghosting cross-talk coefficient g
  int sf = 2;                       // shift interpolation factor
  int Resize_interpolation = 3;     // resampling filter of every resize of views
  int Warp_interpolation = 1;       // spline order of geometric warps
  std::string Length_units = "mm";  // "mm" or "inch": the unit forms ask lengths in
  int history_memory = 25;          // % of physical memory the history may hold for Undo
  bool operator==(const Preferences&) const = default;
};

/// The filter of the "Resize interpolation" preference; a code outside 0..5 (kept from a
/// hand-edited file) resizes with the factory filter, bicubic.
imaging::Filter resize_filter(const Preferences& preferences);

/// The spline order of the "Warp interpolation" preference; an order outside 0..5 (kept
/// from a hand-edited file) warps with the factory order, 1 (bilinear).
int warp_order(const Preferences& preferences);

/// The memory, in bytes, the session's history may hold for Undo and Redo: the
/// "History memory" preference's share of `physical_bytes` (a quarter when the share is
/// outside 1..100).
std::uint64_t history_budget(const Preferences& preferences, std::uint64_t physical_bytes);

/// The preferences form table. `os` is the first five characters of the platform's name:
/// the labels are 28 characters wide on "macOS" and 32 elsewhere. The help text is the
/// GUI's to add.
FormTable preferences_table(const std::string& os);

/// A record from a map: every key's spaces become underscores ("Length units" →
/// "Length_units"); values are kept.
Settings dict2struct(const Settings& map);
/// The same naming, with text values typed: a whole number becomes an integer ("3"),
/// else a decimal number becomes a float ("0.06"), anything else stays text ("mm").
Settings dict2struct_text2integer_float_text(const std::map<std::string, std::string>& map);

/// The typed preferences from a record made by either conversion. A value of the wrong
/// kind (a text where a number belongs, a fraction where a whole number belongs) keeps
/// the factory value, so a hand-edited file cannot make a tool read garbage; numbers out
/// of range are kept as they are.
Preferences preferences_from_record(const Settings& record);

/// The start-up load: the preferences file when it exists, the factory values otherwise
/// (the file is not written). A value the preferences form would refuse keeps its factory
/// value, and `refused`, when given, gets one sentence for it ("Shift interpolation factor
/// must be a whole number between 1 and 5; 7 was entered; the factory value 2 is used").
/// Throws SettingsFileError when the file cannot be read.
Preferences load_preferences(const std::filesystem::path& file, std::vector<std::string>* refused = nullptr);

}  // namespace lenticular
