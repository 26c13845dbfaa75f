// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/lens_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "imaging/io/image_rows.h"
#include "imaging/parallel.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"

namespace lenticular {

namespace {

// Works out which print pixels one eye sees through each lens of a sheet and averages them into a
// picture. The settings are checked and give a LensLayout, that gives one position per lens, and
// the positions become LensTaps, the pixel weights LensSimulator applies to the print's rows. Taps
// depend on the eye and the grid but not on pixel values, so simulate_print_file can prepare
// several eyes first and feed them all from one reading. A simulator needs its rows top to bottom
// without gaps, with take() last. lens_reading uses the same positions to name the views seen.
constexpr double mm_per_inch = 25.4;
// Lens edges within this many print pixels of the print's edges count as on them, so a
// grid laid exactly on the print is not one lens short through rounding.
constexpr double edge_slack = 1e-9;

// Dividing by 360 halves the full angle and converts it to radians in one step: 30 degrees gives
// tan 15° ≈ 0.268.
double tan_half_angle(double angle_degrees) { return std::tan(angle_degrees * std::numbers::pi / 360); }

// Print pixels per lens: 600 pixels per inch under a 60 lpi lens gives 10. Without a lens_lpi the
// print's own cell is the pitch, so lens and print match exactly.
double lens_pitch(const SimulatedPrint& print, const LensSimulationSettings& settings) {
  return settings.lens_lpi ? print.density / *settings.lens_lpi : print.cell;
}

// A mean as a sample: rounded to the nearest level, ties to even; a value within 1e-9 of
// a tie is taken as the tie, so sums of exact halves round the same on every machine.
// std::nearbyint rounds ties to even in the default rounding mode, which nothing here
// changes.
inline std::uint8_t level(double v) {
  // Doubling turns each tie into a whole number: 2.5000000001 doubles to within 1e-9 of 5, becomes
  // 2.5 and rounds to 2, where plain rounding would give 3.
  const double twice = std::nearbyint(v * 2);
  if (std::abs(v * 2 - twice) < 1e-9) v = twice / 2;
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

}  // namespace

// The first setting that fails is the one reported. The bounds also protect later arithmetic: the
// distance, the tangent of half the angle and the aperture are divisors in lens_sample_positions
// and lens_taps.
void check_lens_settings(const SimulatedPrint& print, const LensSimulationSettings& settings) {
  const auto finite = [](double v) { return std::isfinite(v); };
  if (settings.lens_lpi && !(finite(*settings.lens_lpi) && *settings.lens_lpi > 0))
    throw SettingError("{lens_lpi} must be a positive number");
  if (!(finite(settings.angle) && settings.angle > 0 && settings.angle < 180))
    throw SettingError("{angle} must lie between 0 and 180 degrees");
  if (!(finite(settings.distance) && settings.distance > 0)) throw SettingError("{distance} must be a positive number");
  if (!finite(settings.eye)) throw SettingError("{eye} must be a number");
  if (!finite(settings.phase)) throw SettingError("{phase} must be a number");
  if (!(finite(settings.aperture) && settings.aperture > 0 && settings.aperture <= print.width))
    throw SettingError("{aperture} must be a positive number of print pixels, at most the print's " +
                       std::to_string(print.width));
}

LensLayout lens_layout(const SimulatedPrint& print, const LensSimulationSettings& settings) {
  check_lens_settings(print, settings);
  if (!(print.width > 0 && print.density > 0 && print.cell > 0))
    throw LensSimulationError("The print has no lens grid to lay the lens on.");
  LensLayout layout;
  layout.pitch = lens_pitch(print, settings);
  // The phase counts in lenses, so a whole number moves the grid onto itself and only renumbers k.
  const double o = print.origin + settings.phase * layout.pitch;
  // Lens k lies on the print when o + k·q ≥ 0 and o + (k + 1)·q ≤ W.
  const double first = std::ceil(-o / layout.pitch - edge_slack);
  // With W = 100, o = 3 and q = 10, first is ceil(-0.3) = 0 and last is floor(8.7) = 8: nine
  // lenses covering 3 to 93, since a tenth would reach 103.
  const double last = std::floor((print.width - o) / layout.pitch - 1 + edge_slack);
  // Written as a negation so that NaN fails too. The second test allows at most one lens per print
  // pixel, which also keeps the count within an int.
  if (!(last >= first) || last - first >= print.width)
    throw LensSimulationError("No whole lens of " + format_decimal(layout.pitch) +
                              " print pixels fits on the print (" + std::to_string(print.width) +
                              " pixels across the lenses).");
  layout.first = static_cast<long long>(first);
  layout.count = static_cast<int>(last - first) + 1;
  layout.start = o + first * layout.pitch;
  return layout;
}

// Expects settings that have passed check_lens_settings, as it divides by distance and spread. A
// position may fall outside the print near its edges; lens_taps deals with that.
std::vector<double> lens_sample_positions(const SimulatedPrint& print, const LensLayout& layout,
                                          const LensSimulationSettings& settings) {
  const double mm_per_pixel = mm_per_inch / print.density;
  const double centre_line = print.width * mm_per_pixel / 2;
  const double spread = 2 * tan_half_angle(settings.angle);
  std::vector<double> s(static_cast<std::size_t>(layout.count));
  for (int i = 0; i < layout.count; ++i) {
    const double X = (layout.start + (i + 0.5) * layout.pitch) * mm_per_pixel - centre_line;
    // For a 30 degree lens, 1000 mm away, with the eye at 0 and the lens at X = 100, t is 0.5 +
    // 0.1 / 0.536 ≈ 0.687: a lens right of the eye shows the right part of its cell. t is left
    // unclamped so that it can reach into the neighbouring cell.
    const double t = 0.5 - (settings.eye - X) / settings.distance / spread;
    s[static_cast<std::size_t>(i)] = layout.start + (i + t) * layout.pitch;
  }
  return s;
}

// Splits each lens's window into the part left of the print, the part on it and the part right of
// it. The parts are added in that order, which keeps the pixels of a lens increasing.
LensTaps lens_taps(const std::vector<double>& s, double aperture, int width) {
  LensTaps taps;
  taps.begin.reserve(s.size() + 1);
  taps.begin.push_back(0);
  const auto add = [&](int pixel, double overlap) {
    // Callers pass raw differences, which are zero or negative when a part of the window is
    // missing.
    if (overlap <= 0) return;
    // Merges with the previous tap when an edge pixel gets both its outside share and its own. The
    // comparison with begin.back() keeps a lens from adding to the last tap of the lens before it.
    if (static_cast<int>(taps.pixel.size()) > taps.begin.back() && taps.pixel.back() == pixel) {
      taps.weight.back() += overlap / aperture;
      return;
    }
    taps.pixel.push_back(pixel);
    taps.weight.push_back(overlap / aperture);
  };
  for (const double centre : s) {
    const double lo = centre - aperture / 2;
    // With centre 0.2 and aperture 1 the window is -0.3 to 0.7: pixel 0 takes 0.3 for the outside
    // part and 0.7 for its own, merged to weight 1.
    const double hi = centre + aperture / 2;
    // Beyond the edges the edge pixel continues.
    add(0, std::min(hi, 0.0) - lo);
    const double inside_lo = std::max(lo, 0.0);
    const double inside_hi = std::min(hi, static_cast<double>(width));
    // A window wholly off the print ends here, before its position is cast to int; the edge pixel
    // alone then carries it.
    if (inside_hi > inside_lo)
      for (int x = static_cast<int>(std::floor(inside_lo)); x < inside_hi && x < width; ++x)
        add(x, std::min(inside_hi, x + 1.0) - std::max(inside_lo, static_cast<double>(x)));
    add(width - 1, hi - std::max(lo, static_cast<double>(width)));
    taps.begin.push_back(static_cast<int>(taps.pixel.size()));
  }
  return taps;
}

// The eye changes only the taps, so the frames of a walk share one layout and give pictures of the
// same size.
LensFrame lens_frame(const SimulatedPrint& print, const LensSimulationSettings& settings) {
  LensFrame frame;
  frame.layout = lens_layout(print, settings);
  frame.taps = lens_taps(lens_sample_positions(print, frame.layout, settings), settings.aperture, print.width);
  return frame;
}

LensSimulator::LensSimulator(const SimulatedPrint& print, LensFrame frame, int stored_width, int stored_height,
                             imaging::Mode mode)
    : m_print(print), m_frame(std::move(frame)), m_stored_width(stored_width), m_stored_height(stored_height) {
  const int across = print.horizontal ? stored_height : stored_width;
  if (across != print.width)
    throw std::invalid_argument("The print is " + std::to_string(across) + " pixels across the lenses, not " +
                                std::to_string(print.width));
  const int lenses = m_frame.taps.lenses();
  if (print.horizontal) {
    m_image = imaging::Image(stored_width, lenses, mode);
    m_sums.resize(static_cast<std::size_t>(lenses));
    m_last_row.resize(static_cast<std::size_t>(lenses));
    // Taps run in increasing pixel order, so the last one is the final print row the lens needs.
    // add_across_rows uses it to tell when a sum is complete.
    for (int i = 0; i < lenses; ++i) m_last_row[static_cast<std::size_t>(i)] = m_frame.taps.pixel[m_frame.taps.begin[i + 1] - 1];
  } else {
    m_image = imaging::Image(lenses, stored_height, mode);
  }
}

// All checks come before any work, and m_next_row moves on only at the end, so a rejected band
// leaves the simulator as it was.
void LensSimulator::add(const imaging::Image& rows, int first_row) {
  if (first_row != m_next_row || rows.width() != m_stored_width || rows.mode() != m_image.mode() ||
      rows.height() > m_stored_height - first_row)
    throw std::invalid_argument("Print rows " + std::to_string(first_row) + " are not the next rows of the print");
  if (m_print.horizontal) {
    add_across_rows(rows, first_row);
  } else {
    // Each row of the picture comes from the same row of the print.
    const LensTaps& taps = m_frame.taps;
    const int bands = rows.bands();
    const int lenses = taps.lenses();
    // Each print row writes only its own picture row, so the threads need no locking.
    imaging::parallel_for(
        0, rows.height(),
        [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
          double sum[4];
          for (auto r = begin; r < end; ++r) {
            const std::uint8_t* in = rows.row(static_cast<int>(r));
            std::uint8_t* out = m_image.row(first_row + static_cast<int>(r));
            for (int i = 0; i < lenses; ++i, out += bands) {
              std::fill(sum, sum + bands, 0.0);
              for (int j = taps.begin[i]; j < taps.begin[i + 1]; ++j) {
                const std::uint8_t* p = in + static_cast<std::size_t>(taps.pixel[j]) * bands;
                for (int b = 0; b < bands; ++b) sum[b] += taps.weight[j] * p[b];
              }
              for (int b = 0; b < bands; ++b) out[b] = level(sum[b]);
            }
          }
        },
        8);
  }
  m_next_row += rows.height();
}

void LensSimulator::add_across_rows(const imaging::Image& rows, int first_row) {
  // Each lens is a band of print rows: its picture row is the weighted sum of the rows
  // under it, summed while they pass and written out when the last has.
  const LensTaps& taps = m_frame.taps;
  const int lenses = taps.lenses();
  const int end_row = first_row + rows.height();
  const std::size_t stride = rows.stride();
  std::vector<int> passing;
  for (int i = 0; i < lenses; ++i) {
    const int first_pixel = taps.pixel[taps.begin[i]];
    // Passes over lenses that start below this band or ended above it. A lens over rows 250 to 260
    // is taken up by both the band 0 to 255 and the band 256 to 511, and written out in the
    // second.
    if (first_pixel >= end_row || m_last_row[static_cast<std::size_t>(i)] < first_row) continue;
    passing.push_back(i);
    auto& sums = m_sums[static_cast<std::size_t>(i)];
    // Sums are allocated when a lens's first row arrives and kept between bands, so memory is held
    // only for lenses still being summed.
    if (sums.empty()) sums.assign(stride, 0.0);
  }
  // Splits the bytes of a row, not the lenses: every thread handles its own range of x for all
  // passing lenses. No element is shared, and each is summed in tap order, so the result does not
  // depend on the split.
  imaging::parallel_for(
      0, static_cast<std::ptrdiff_t>(stride),
      [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (const int i : passing) {
          double* sums = m_sums[static_cast<std::size_t>(i)].data();
          for (int j = taps.begin[i]; j < taps.begin[i + 1]; ++j) {
            const int y = taps.pixel[j];
            if (y < first_row || y >= end_row) continue;
            const std::uint8_t* in = rows.row(y - first_row);
            const double w = taps.weight[j];
            for (auto x = begin; x < end; ++x) sums[x] += w * in[x];
          }
          if (m_last_row[static_cast<std::size_t>(i)] < end_row) {
            std::uint8_t* out = m_image.row(i);
            for (auto x = begin; x < end; ++x) out[x] = level(sums[x]);
          }
        }
      },
      4096);
  // Done after the parallel loop, when no thread uses the sums any more. Swapping with an empty
  // vector gives the memory back, which clear() would not.
  for (const int i : passing)
    if (m_last_row[static_cast<std::size_t>(i)] < end_row) std::vector<double>().swap(m_sums[static_cast<std::size_t>(i)]);
}

// Moves the picture out, so it can be taken only once.
imaging::Image LensSimulator::take() {
  if (m_next_row != m_stored_height) throw std::invalid_argument("The print's rows have not all been added");
  return std::move(m_image);
}

imaging::Image simulate_lenses(const imaging::Image& image, const SimulatedPrint& print, const LensFrame& frame) {
  LensSimulator simulator(print, frame, image.width(), image.height(), image.mode());
  simulator.add(image, 0);
  return simulator.take();
}

std::optional<int> view_seen(const SimulatedPrint& print, double s) {
  if (print.views < 1 || !(print.cell > 0)) return std::nullopt;
  const double u = (s - print.origin) / print.cell;
  // floor also wraps positions left of the origin: u = -0.3 gives 0.7. With 4 views, 0.7 falls in
  // column 2, which is view 2 for LR and view 3 otherwise.
  const double inside = u - std::floor(u);
  // The clamp is needed because a tiny negative u can round to exactly 1 above, one column too
  // far.
  const int column = std::clamp(static_cast<int>(std::floor(inside * print.views)), 0, print.views - 1);
  // Left to right sequences are laid last view first under every lens (topmost first
  // under horizontal lenses: their print is the vertical one turned clockwise).
  return print.direction == Direction::LR ? print.views - column : column + 1;
}

LensReading lens_reading(const SimulatedPrint& print, const LensSimulationSettings& settings) {
  LensReading reading;
  const LensLayout layout = lens_layout(print, settings);
  reading.lens_lpi = print.density / layout.pitch;
  // The lens at each edge, and the one whose centre is nearest the centre line.
  const double centre = (print.width / 2.0 - layout.start) / layout.pitch - 0.5;
  // With W = 100, start 3 and pitch 10, centre is 4.2, so lens 4, centred at 48, is chosen. On a
  // print with few lenses the three indices may coincide.
  const int lenses[3] = {0, std::clamp(static_cast<int>(round_half_even(centre)), 0, layout.count - 1), layout.count - 1};
  reading.horizontal = print.horizontal;
  // Under horizontal lenses the eyes lie side by side along the lenses: both look from e.
  const double apart = print.horizontal ? 0 : half_eye_distance_mm;
  const double eyes[2] = {settings.eye - apart, settings.eye + apart};
  for (int e = 0; e < 2; ++e) {
    LensSimulationSettings eye = settings;
    eye.eye = eyes[e];
    const std::vector<double> s = lens_sample_positions(print, layout, eye);
    // Views count from 1, which leaves 0 free to mean not known.
    for (int k = 0; k < 3; ++k)
      (e == 0 ? reading.left_eye : reading.right_eye)[k] = view_seen(print, s[static_cast<std::size_t>(lenses[k])]).value_or(0);
  }
  const double cell_mm = print.cell * mm_per_inch / print.density;
  const double c = 1 / (2 * settings.distance * tan_half_angle(settings.angle));
  // Uses the positive root of c·p² + p = cell as p = 2·cell / (1 + √(1 + 4·c·cell)), which avoids
  // subtracting nearly equal numbers. A 60 lpi cell seen from 1000 mm through a 30 degree lens
  // gives about 60.047 lpi.
  reading.visual_pitch = mm_per_inch * (1 + std::sqrt(1 + 4 * c * cell_mm)) / (2 * cell_mm);
  return reading;
}

std::string lens_reading_text(const LensReading& reading) {
  const char* first = reading.horizontal ? " at the top edge, " : " at the left edge, ";
  const char* last = reading.horizontal ? " at the bottom edge" : " at the right edge";
  // Testing the first entry is enough: whether a view is known depends on the print alone, so all
  // three are known or none is.
  const auto views = [&](const int (&v)[3]) {
    if (v[0] == 0) return std::string("not known (the print does not say how many views it holds)");
    return std::to_string(v[0]) + first + std::to_string(v[1]) + " at the centre, " + std::to_string(v[2]) + last;
  };
  std::ostringstream text;
  if (reading.horizontal) {
    text << "Both eyes see view " << views(reading.left_eye) << ".\n";
  } else {
    text << "Left eye sees view " << views(reading.left_eye) << ".\n";
    text << "Right eye sees view " << views(reading.right_eye) << ".\n";
  }
  text << "Visual pitch: " << format_decimal(round_half_even(reading.visual_pitch, 3))
       << " lpi (this lens: " << format_decimal(round_half_even(reading.lens_lpi, 3)) << " lpi).";
  return text.str();
}

std::vector<double> walk_positions(int frames, double span) {
  if (frames < 1) throw SettingError("{frames} must be at least 1");
  if (!(std::isfinite(span) && span >= 0)) throw SettingError("{span} must be a number of mm, 0 or more");
  // Handled apart because the spacing below divides by frames - 1. Three frames over 300 mm give
  // -150, 0 and 150.
  if (frames == 1) return {0.0};
  std::vector<double> eyes(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) eyes[static_cast<std::size_t>(i)] = -span / 2 + span * i / (frames - 1);
  return eyes;
}

// All frames are built before the file is opened, so a setting that cannot be simulated throws
// before any reading.
std::vector<imaging::Image> simulate_print_file(const std::filesystem::path& path, const SimulatedPrint& print,
                                                const LensSimulationSettings& settings,
                                                const std::vector<double>& eyes, imaging::Progress& progress) {
  progress.stage("Simulating...");
  std::vector<LensFrame> frames;
  for (const double eye : eyes) {
    LensSimulationSettings at = settings;
    at.eye = eye;
    frames.push_back(lens_frame(print, at));
  }
  std::vector<LensSimulator> simulators;
  int height = 0;
  // Bands of about 32 MB: large enough to keep both cores busy, small beside any print.
  const imaging::ImageInfo header = imaging::read_image_info(path);
  const std::size_t row_bytes = static_cast<std::size_t>(std::max(header.width, 1)) * imaging::bands(header.mode);
  // A three-band print 10000 pixels wide has rows of 30000 bytes and is read 1118 rows at a time.
  // The lower bound still gives one row when a single row exceeds 32 MB.
  const int band_rows = static_cast<int>(std::clamp<std::size_t>((std::size_t{32} << 20) / row_bytes, 1, 4096));
  // The header callback, given second, has to run before the first band: it creates the simulators
  // and sets the height that the progress fraction divides by.
  imaging::read_image_rows(
      path, band_rows,
      [&](const imaging::Image& band, int first) {
        progress.check();
        for (LensSimulator& simulator : simulators) simulator.add(band, first);
        progress.fraction(static_cast<double>(first + band.height()) / height);
      },
      [&](const imaging::ImageInfo& info) {
        height = info.height;
        for (LensFrame& frame : frames) simulators.emplace_back(print, std::move(frame), info.width, info.height, info.mode);
      });
  std::vector<imaging::Image> pictures;
  for (LensSimulator& simulator : simulators) pictures.push_back(simulator.take());
  return pictures;
}

}  // namespace lenticular
