// SPDX-License-Identifier: GPL-3.0-or-later
// Printer pattern analysis: band extraction, profiles, crossings, sample matrix, grading.
#include "lenticular/calibration/printer_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/calibration/test_tools.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Title shared by the CalibrationErrors thrown below; only their text tells the causes apart.
constexpr const char* scan_error = "Scan error";

// Darkness profile of rows [top, bottom) and columns [0, right) of a grey image.
std::vector<double> window_profile(const imaging::Image& image, int top, int bottom, int right, int nbits) {
  // Needs at least one column and one row: the maximum is read from vec without an empty check,
  // and the row count is a divisor.
  std::vector<double> vec(static_cast<std::size_t>(right));
  const double rows = bottom - top;
  // 256 for 8 bits, so even a pure white column keeps 1 − 255/256 ≈ 0.004 of darkness.
  const double full = std::ldexp(1.0, nbits);
  // Each task sums its own range of columns and writes only those entries of vec, so the tasks
  // need no locking. Rows form the outer loop so that pixels are read in row order.
  imaging::parallel_for(
      0, right,
      [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(end - begin), 0);
        for (int y = top; y < bottom; ++y) {
          const std::uint8_t* row = image.row(y);
          for (std::ptrdiff_t x = begin; x < end; ++x) sums[x - begin] += row[x];
        }
        for (std::ptrdiff_t x = begin; x < end; ++x) vec[x] = 1 - sums[x - begin] / rows / full;
      },
      256);
  // m ≤ 255 < 256, so the largest value is above 0 and the division is safe.
  const double largest = *std::max_element(vec.begin(), vec.end());
  // Scales the darkest column to 1. With column means of 64 and 192 the darkness 0.75 and 0.25
  // becomes 1 and 0.333.
  for (double& v : vec) v /= largest;
  return vec;
}

// An empty list would give 0/0, so callers make sure there is at least one value.
double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Linear interpolation of the profile at x; beyond either end the end sample's value.
double interpolate(const std::vector<double>& vec, double x) {
  const double last = static_cast<double>(vec.size() - 1);
  if (x <= 0) return vec.front();
  if (x >= last) return vec.back();
  // The two returns above leave 0 < x < last, so i + 1 is a valid index. For samples 0.2 and 0.6,
  // x = 0.25 gives 0.3.
  const auto i = static_cast<std::size_t>(x);
  const double t = x - static_cast<double>(i);
  return vec[i] + t * (vec[i + 1] - vec[i]);
}

// One pixel row per phase and one column per lens cell. Darkness becomes brightness here, so a
// dark cell is light in this image and its column profile dips there. Samples are at most 1, so
// the product fits a byte.
imaging::Image grade_image(const SampleMatrix& s) {
  imaging::Image im(s.cols, s.rows, imaging::Mode::L);
  for (int p = 0; p < s.rows; ++p)
    for (int k = 0; k < s.cols; ++k)
      im.at(k, p) = static_cast<std::uint8_t>(std::trunc(snap_whole(255 * s.at(p, k))));
  return im;
}

// Mean darkness of a group's cells [T(start), T(end)) at phase p; a group trimmed to
// nothing is measured by its centre cell.
double group_darkness(const SampleMatrix& s, int p, double start, double end) {
  // The end cell is excluded: 2.4 to 6.7 averages cells 2, 3, 4 and 5.
  const long long first = truncate_to_int(start), stop = truncate_to_int(end);
  if (stop <= first) {
    // For example, a start of 5.2 and an end of 4.8 select cell 5, which also avoids dividing by a
    // zero cell count.
    const long long centre = std::clamp<long long>(truncate_to_int((start + end) / 2), 0, s.cols - 1);
    return s.at(p, static_cast<int>(centre));
  }
  double sum = 0;
  for (long long c = first; c < stop; ++c) sum += s.at(p, static_cast<int>(c));
  return sum / static_cast<double>(stop - first);
}

}  // namespace

FormTable printer_analysis_table(const std::string& os) {
  FormTable table;
  table.fields = {
      {"sden", "Scanning density (1/inch)", 2400LL, "float", 100, no_limit},
      {"pden", "Printing density (1/inch)", std::string(), "float", 100, no_limit},
  };
  table.params = test_form_params(os, "Printer pattern analysis");
  return table;
}

PrinterAnalysisSettings printer_analysis_settings(const Settings& converted) {
  // Filled by position, and both members are doubles: swapping the two would still compile but
  // exchange the densities.
  return {converted.number("sden"), converted.number("pden")};
}

ScanFile read_scan(const std::filesystem::path& path) {
  imaging::ImageFile file = imaging::read_image(path);
  if (file.image.mode() != imaging::Mode::L) file.image = imaging::to_grey(file.image);
  // The stated resolution is passed on unchanged so that check_scan_density can compare it with
  // the entered one.
  return {std::move(file.image), file.resolution};
}

void check_scan_density(const std::optional<imaging::Resolution>& resolution, double sden) {
  if (!resolution) return;
  // Both axes must agree; for 2400 entered, 2376 to 2424 passes. The negated comparison also
  // refuses a density that is not a number.
  for (const double stated : {resolution->x_dpi, resolution->y_dpi})
    if (!(std::abs(stated - sden) <= 0.01 * sden))
      throw CalibrationError(scan_error, "The scan was made at " +
                                             format_decimal(round_half_even(stated, 2)) +
                                             " pixels per inch, not at the scanning density of " +
                                             format_decimal(sden) + " entered");
}

std::vector<std::string> analysis_table_cells(const BandGrade& row) {
  return {std::to_string(row.images), row.extinction ? format_decimal(*row.extinction) : std::string(),
          row.grade};
}

std::vector<double> column_profile(const imaging::Image& band, int nbits) {
  // window_profile reads one byte per column, so other pixel modes would be misread.
  if (band.mode() != imaging::Mode::L || band.empty())
    throw std::invalid_argument("A column profile needs a non-empty 8-bit grey image");
  return window_profile(band, 0, band.height(), band.width(), nbits);
}

Crossings find_intersections(const std::vector<double>& vec, CrossingDirection direction) {
  Crossings out;
  if (vec.size() < 2) return out;
  const auto [lo, hi] = std::minmax_element(vec.begin(), vec.end());
  const double h = (*hi + *lo) / 2;
  for (std::size_t i = 1; i < vec.size(); ++i) {
    const double a = vec[i - 1], b = vec[i];
    const bool rising = direction == CrossingDirection::ascending ? b > a : b < a;
    // A product of 0 counts as a crossing, so a sample exactly on the half level is found both by
    // the step into it and by the step out of it. A flat step is never rising, which keeps b − a
    // away from 0 in the division below.
    if (!rising || (b - h) * (a - h) > 0) continue;
    // The interpolant is linear on [i − 1, i], so its root is exact.
    const double x = static_cast<double>(i - 1) + (h - a) / (b - a);
    if (!out.positions.empty()) {
      const double d = x - out.positions.back();
      // Drops such repeats: for samples 0, 0.5, 1 both steps give x = 1, and the second has
      // distance 0. Distances are measured from the last kept crossing, so there is always one
      // fewer distance than positions.
      if (d <= 1) continue;
      out.distances.push_back(d);
    }
    out.positions.push_back(x);
  }
  return out;
}

double profile_period(const std::vector<double>& vec) {
  const Crossings up = find_intersections(vec, CrossingDirection::ascending);
  const Crossings down = find_intersections(vec, CrossingDirection::descending);
  // Two positions guarantee one distance, so neither mean below is taken of an empty list. The
  // fallback is positive, as calc_smatrix requires.
  if (up.positions.size() < 2 || down.positions.size() < 2) return 2;
  return (mean(up.distances) + mean(down.distances)) / 2;
}

SampleMatrix calc_smatrix(const std::vector<double>& vec, double period, int nphases) {
  // Written as a negation so that a period that is not a number is refused too.
  if (vec.empty() || !(period > 0) || nphases < 1)
    throw std::invalid_argument("A sample matrix needs a profile, a positive period and phases");
  const double n = static_cast<double>(vec.size());
  SampleMatrix s;
  s.rows = nphases;
  s.cols = static_cast<int>(std::ceil(n / period));
  s.values.resize(static_cast<std::size_t>(s.rows) * s.cols);
  std::vector<double> pos(s.cols);
  for (int p = 0; p < nphases; ++p) {
    // Shifts the whole comb by a fraction of one period: with period 10 and 120 phases, phase 60
    // samples at 5, 15, 25 and so on.
    const double phase = p * period / nphases;
    for (int k = 0; k < s.cols; ++k) pos[k] = k * period + phase;
    // Keep the comb inside the profile: before the first position > 0 use that one, from
    // the last position ≤ n on use that one.
    const auto first = std::find_if(pos.begin(), pos.end(), [](double x) { return x > 0; });
    // At phase 0 the first position is 0, so cell 0 takes the sample of cell 1. With no position
    // above 0 the comb stays as it is and interpolate returns the first sample.
    if (first != pos.end()) std::fill(pos.begin(), first, *first);
    const auto last = std::find_if(pos.rbegin(), pos.rend(), [n](double x) { return x <= n; });
    // The reverse iterator's distance to rend is the index just after the last valid position.
    // With n = 95, period 10 and phase 61, position 9 is 95.08 and is replaced by position 8,
    // 85.08.
    if (last != pos.rend()) std::fill(pos.begin() + (pos.rend() - last), pos.end(), *last);
    for (int k = 0; k < s.cols; ++k)
      s.values[static_cast<std::size_t>(p) * s.cols + k] = interpolate(vec, pos[k]);
  }
  return s;
}

std::optional<ColumnGroups> column_groups(const std::vector<double>& vec, int sampling_margin) {
  const Crossings down = find_intersections(vec, CrossingDirection::descending);
  const Crossings up = find_intersections(vec, CrossingDirection::ascending);
  if (down.positions.size() < 2 || up.positions.size() < 2) return std::nullopt;
  ColumnGroups g;
  // Starts move right and ends move left, so descending crossings at 4.5 and 14.5 with ascending
  // ones at 9.5 and 19.5 and a margin of 1 give groups 5.5 to 8.5 and 15.5 to 18.5.
  for (double x : down.positions) g.starts.push_back(x + sampling_margin);
  for (double x : up.positions) g.ends.push_back(x - sampling_margin);
  // The profile begins inside a group, so this end has no start to pair with.
  if (g.ends.front() < g.starts.front()) {
    g.ends.erase(g.ends.begin());
    g.cut = true;
  }
  // The mirror case: the profile stops before the last group ends. Both drops must come before the
  // sizes are compared.
  if (!g.ends.empty() && g.ends.back() < g.starts.back()) {
    g.starts.pop_back();
    g.cut = true;
  }
  // From here on, starts[k] and ends[k] are used as one group, so unequal lists cannot be passed
  // on.
  if (g.starts.size() != g.ends.size()) throw CalibrationError(scan_error, "Scan cannot be analyzed");
  return g;
}

std::string grade_for(double extinction, const AnalysisParameters& parameters) {
  // The limits belong to the higher grade: exactly 2.5 is barely resolved and exactly 4.5 is
  // resolved.
  if (extinction < parameters.grade_limit1) return grade_unresolved;
  if (extinction < parameters.grade_limit2) return grade_barely_resolved;
  return grade_resolved;
}

std::optional<BandGrade> grade_band(const SampleMatrix& samples, const AnalysisParameters& parameters) {
  // Over the cells, the profile of the band dips where a column group carries its strips.
  const auto found =
      column_groups(column_profile(grade_image(samples), parameters.nbits), parameters.sampling_margin);
  if (!found) return std::nullopt;
  const std::vector<double>& starts = found->starts;
  const std::vector<double>& ends = found->ends;
  const std::size_t groups = starts.size();
  std::vector<double> extinctions;
  // Only groups with a neighbour on both sides are graded, so five groups give three extinctions.
  // Writing k + 1 < groups avoids the unsigned wrap that groups − 1 would have at 0.
  for (std::size_t k = 1; k + 1 < groups; ++k) {
    const int centre = static_cast<int>(
        std::clamp<long long>(truncate_to_int((starts[k] + ends[k]) / 2), 0, samples.cols - 1));
    // Picks the phase at which the group's centre cell is darkest; on a tie the lowest phase
    // stays.
    int phase = 0;
    for (int p = 1; p < samples.rows; ++p)
      if (samples.at(p, centre) > samples.at(phase, centre)) phase = p;
    // All three groups are read at the phase chosen for the middle one, so the neighbours show how
    // dark the same comb offset is without its strip.
    const double before = group_darkness(samples, phase, starts[k - 1], ends[k - 1]);
    const double here = group_darkness(samples, phase, starts[k], ends[k]);
    const double after = group_darkness(samples, phase, starts[k + 1], ends[k + 1]);
    const double denominator = before + after;
    // The group's darkness over the average of its neighbours: 0.9 between 0.2 and 0.3 gives 1.8 /
    // 0.5 = 3.6. If both neighbours are 0, the darkness itself stands in for the ratio.
    extinctions.push_back(denominator > 0 ? 2 * here / denominator : here);
  }

  BandGrade row;
  // Five complete groups and a cut one count as 6; the flag adds one even if groups were cut at
  // both edges.
  row.images = static_cast<int>(groups) + (found->cut ? 1 : 0);
  if (extinctions.empty()) {
    row.grade = grade_not_graded;
  } else {
    row.extinction = round_half_even(mean(extinctions), 2);
    // Graded from the rounded value so that the table agrees with itself: 2.496 is shown as 2.5
    // and is barely resolved.
    row.grade = grade_for(*row.extinction, parameters);
  }
  return row;
}

void test_scan(const imaging::Image& scan) {
  const int w = scan.width(), h = scan.height();
  int darkest = 255;
  // Corners are read by both loops, which does not affect a minimum. The int braces give std::min
  // a list of one type.
  for (int x = 0; x < w; ++x) darkest = std::min({darkest, int{scan.at(x, 0)}, int{scan.at(x, h - 1)}});
  for (int y = 0; y < h; ++y) darkest = std::min({darkest, int{scan.at(0, y)}, int{scan.at(w - 1, y)}});
  if (darkest < 50) throw CalibrationError(scan_error, "Black spots in margin detected. Please scan again");
}

PrinterAnalysis analyse_printer_scan(const imaging::Image& input, const PrinterAnalysisSettings& settings,
                                     const std::string& scan_name, imaging::Progress& progress) {
  const Bands bands = make_bands(settings.pden, settings.sden, BandsKind::scan);
  const imaging::Image grey = input.mode() == imaging::Mode::L ? imaging::Image() : imaging::to_grey(input);
  // Refers to the input when it is already grey, which avoids a copy, and otherwise to the
  // converted image, which must therefore live as long as this reference.
  const imaging::Image& scan = input.mode() == imaging::Mode::L ? input : grey;

  const int sampling_heightp = bands.band_heightp - 2 * bands.margin2p;
  // The last band's lower margin may be missing. With six bands of 100 rows and margins of 10, 500
  // + 10 + 80 = 590 rows are enough.
  const int needed_height = (bands.no_of_bands - 1) * bands.band_heightp + bands.margin2p + sampling_heightp;
  if (scan.width() < 2 || scan.height() < needed_height)
    throw CalibrationError(
        scan_error, "Scan is too small for the pattern: it is " + std::to_string(scan.width()) + " × " +
                        std::to_string(scan.height()) + " pixels, and the six bands need at least " +
                        std::to_string(needed_height) + " rows at " + format_decimal(settings.sden) +
                        " pixels per inch");
  progress.stage("Checking margins...");
  // Runs after the size check because it reads the first and last row and column directly.
  test_scan(scan);

  progress.stage("Analysing bands...");
  // Columns to the right of the band area are ignored, and a scan narrower than the bands is
  // measured over its own width.
  const int right = std::min(bands.band_widthp, scan.width());
  auto band_profile = [&](int i) {
    const int top = i * bands.band_heightp + bands.margin2p;
    return window_profile(scan, top, top + sampling_heightp, right, analysis_parameters.nbits);
  };
  PrinterAnalysis result;
  result.scan_name = scan_name;
  // Band 0 is the reference and has to be measured first, since its period sets the comb for the
  // other bands.
  result.period = profile_period(band_profile(0));
  for (int i = 1; i < bands.no_of_bands; ++i) {
    progress.check();
    progress.fraction(static_cast<double>(i - 1) / (bands.no_of_bands - 1));
    const SampleMatrix samples = calc_smatrix(band_profile(i), result.period, analysis_parameters.nphases);
    // A blank band adds nothing, so a row's index does not tell which band it came from. An error
    // thrown here ends the analysis without a partial table.
    if (auto row = grade_band(samples)) result.rows.push_back(*row);
  }
  progress.fraction(1);
  return result;
}

PrinterAnalysis analyse_printer_scan_file(const std::filesystem::path& path,
                                          const PrinterAnalysisSettings& settings,
                                          imaging::Progress& progress) {
  progress.stage("Reading scan...");
  const ScanFile scan = read_scan(path);
  // Done here because analyse_printer_scan receives only the image and cannot see the density the
  // file states.
  check_scan_density(scan.resolution, settings.sden);
  progress.check();
  return analyse_printer_scan(scan.image, settings, path.stem().string(), progress);
}

}  // namespace lenticular
