// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis of a scanned printer resolution pattern: how many views the printer resolves
// under the lens.
//
// The scan (8-bit grey, at the scanning density sden, cropped inside the white margin
// around the band area) is cut into the six bands of the pattern geometry. The reference
// band gives the lens-cell period in scan pixels; every test band is sampled with a comb
// of that period at 120 phases, and each column group is graded by how much its dark strip
// stands out against its neighbours at the same phase (the extinction).
//
// Profiles hold darkness: v = 1 − mean grey / 256, divided by the largest value, so white
// columns are small and dark ones near 1. Crossings are positions where a profile passes
// its half level, linearly interpolated between columns; a crossing within one column of
// the previous kept crossing of the same direction is discarded.
//
// Decisions where the behaviour was open:
// - A test band with fewer than three column groups (no interior group) is listed with its
//   count, no extinction and the grade "Not graded", instead of a meaningless number.
// - A column group whose trimmed width T(end) − T(start) is 0 or less is measured by its
//   centre cell alone.
// - A scan too short for the six bands, or narrower than two columns, is refused with
//   "Scan error" before anything is measured.
// - Colour scans are reduced by the ITU-R 601-2 luma weights; files with more than 8 bits
//   per sample arrive reduced to 8 bits by the codec.
//
// Failures are CalibrationError with the title and text of the box the window shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/calibration/bands.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// The entries of the analysis form.
struct PrinterAnalysisSettings {
  double sden = 2400;  ///< scanning density, 1/inch
  double pden = 0;     ///< printing density, 1/inch (no default)
  bool operator==(const PrinterAnalysisSettings&) const = default;
};

/// The analysis form ("Printer analysis settings"): `sden` "Scanning density (1/inch)"
/// (2400, at least 100) and `pden` "Printing density (1/inch)" (at least 100). `os` is the
/// platform's name: labels are 28 characters wide on "macOS", 32 elsewhere.
FormTable printer_analysis_table(const std::string& os = "");
/// The typed settings from the form's converted record. Throws SettingsError when a key
/// is missing.
PrinterAnalysisSettings printer_analysis_settings(const Settings& converted);

/// Fixed analysis parameters.
struct AnalysisParameters {
  int sampling_margin = 1;    ///< lens cells trimmed from each end of a column group
  int nphases = 120;          ///< phases per lens-cell period
  double grade_limit1 = 2.5;  ///< below: "Unresolved"
  double grade_limit2 = 4.5;  ///< below (and not below limit 1): "Barely resolved"
  int nbits = 8;              ///< grey depth; profiles divide by 2^nbits
};
inline constexpr AnalysisParameters analysis_parameters{};

inline constexpr const char* grade_resolved = "Resolved";
inline constexpr const char* grade_barely_resolved = "Barely resolved";
inline constexpr const char* grade_unresolved = "Unresolved";
inline constexpr const char* grade_not_graded = "Not graded";

/// One row of the result table.
struct BandGrade {
  int images = 0;                    ///< number of column groups, + 1 when a group was cut
  std::optional<double> extinction;  ///< rounded to two decimals; empty when not graded
  std::string grade;
  bool operator==(const BandGrade&) const = default;
};

/// The result table: title (the scan's name), then one row per graded test band, top
/// band first. Blank bands have no row.
struct PrinterAnalysis {
  std::string scan_name;
  double period = 0;  ///< lens-cell period measured on the reference band, scan pixels
  std::vector<BandGrade> rows;
};

/// Headers of the result table.
inline const std::vector<std::string> analysis_table_headers = {"No. of images", "Extinction", "Grade"};
/// The three cells of a row as the table shows them: "18", "3.6" (two decimals at most,
/// empty when not graded), "Barely resolved".
std::vector<std::string> analysis_table_cells(const BandGrade& row);

// ---- steps, exposed for tests -------------------------------------------------------

enum class CrossingDirection { ascending, descending };

/// Kept crossings of one direction and the distances between successive kept crossings.
struct Crossings {
  std::vector<double> positions;
  std::vector<double> distances;
};

/// Column profile of an 8-bit grey image (get_vec on the column axis).
std::vector<double> column_profile(const imaging::Image& band, int nbits = 8);
/// Crossings of the profile's half level (max + min) / 2 in one direction.
Crossings find_intersections(const std::vector<double>& vec, CrossingDirection direction);
/// Mean of the mean crossing distances of both directions; 2 when either direction has
/// fewer than two kept crossings.
double profile_period(const std::vector<double>& vec);

/// nphases × ⌈n / period⌉ samples, row-major: entry (p, k) is the profile linearly
/// interpolated at k × period + p × period / nphases, positions kept inside the profile
/// (before the first position > 0 the first such is used, after the last ≤ n the last).
struct SampleMatrix {
  int rows = 0;
  int cols = 0;
  std::vector<double> values;
  double at(int p, int k) const { return values[static_cast<std::size_t>(p) * cols + k]; }
};
SampleMatrix calc_smatrix(const std::vector<double>& vec, double period, int nphases = 120);

/// Column groups of a profile that dips over them: a descending crossing starts a group,
/// an ascending one ends it, each trimmed inward by `sampling_margin`. An end before the
/// first start or a start after the last end is dropped and marks a cut group. Empty for a
/// blank profile (fewer than two crossings in either direction). Throws CalibrationError
/// ("Scan error", "Scan cannot be analyzed") when starts and ends still differ in number.
struct ColumnGroups {
  std::vector<double> starts;
  std::vector<double> ends;
  bool cut = false;
};
std::optional<ColumnGroups> column_groups(const std::vector<double>& vec, int sampling_margin);

/// "Unresolved" below limit 1, "Barely resolved" below limit 2, else "Resolved".
std::string grade_for(double extinction, const AnalysisParameters& parameters = analysis_parameters);

/// Grades one test band from its sample matrix; empty for a blank band (fewer than two
/// crossings in either direction). Throws CalibrationError ("Scan error", "Scan cannot be
/// analyzed") when group starts and ends cannot be paired.
std::optional<BandGrade> grade_band(const SampleMatrix& samples,
                                    const AnalysisParameters& parameters = analysis_parameters);

/// Throws CalibrationError ("Scan error", "Black spots in margin detected. Please scan
/// again") when a grey value below 50 lies on an outermost line of the scan.
void test_scan(const imaging::Image& scan);

// ---- the tool's computation ---------------------------------------------------------

/// A scan as read from its file: 8-bit grey, and the density the file states, if any.
struct ScanFile {
  imaging::Image image;
  std::optional<imaging::Resolution> resolution;
};

/// Reads a scan file as 8-bit grey (colour by luma). Throws imaging::ImageIoError naming
/// the file.
ScanFile read_scan(const std::filesystem::path& path);

/// Throws CalibrationError ("Scan error") when the file states a density that differs from
/// the scanning density entered by more than 1 % in either direction: the bands would be
/// looked for in the wrong places. A file without a density passes.
void check_scan_density(const std::optional<imaging::Resolution>& resolution, double sden);

/// Analyses a scan: margin test, band extraction, period, grading of the five test bands.
/// The scan is converted to grey first when it is in colour. Throws CalibrationError for
/// bad densities ("Input error"), a scan too small for the bands, black spots in the
/// margin, or a band that cannot be analysed ("Scan error").
PrinterAnalysis analyse_printer_scan(const imaging::Image& scan, const PrinterAnalysisSettings& settings,
                                     const std::string& scan_name,
                                     imaging::Progress& progress = imaging::no_progress());

/// The tool's computation from the scan file: reads it ("Reading scan..."), checks its
/// density and analyses it under the file's name without folder and extension. Throws as
/// read_scan, check_scan_density and analyse_printer_scan.
PrinterAnalysis analyse_printer_scan_file(const std::filesystem::path& path,
                                          const PrinterAnalysisSettings& settings,
                                          imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
