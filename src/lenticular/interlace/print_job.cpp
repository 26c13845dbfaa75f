// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/print_job.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "lenticular/interlace/print_bands.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Negative sides count as zero, since a negative long long turned unsigned would become a huge
// size. Each factor is widened to 64 bits before the product, so sides of 143,400 and more do not
// overflow an int.
std::uint64_t image_bytes(long long width, long long height, imaging::Mode mode) {
  return static_cast<std::uint64_t>(std::max(width, 0LL)) *
         static_cast<std::uint64_t>(std::max(height, 0LL)) * static_cast<std::uint64_t>(imaging::bands(mode));
}

std::string rounded(double x, int digits) { return format_decimal(round_half_even(x, digits)); }

}  // namespace

// An estimate made from the planned figures alone, with nothing allocated. The lens views are
// counted for all `nim` views at once, because this path holds them whole.
std::uint64_t in_memory_bytes(const PrintFigures& f, int nim, imaging::Mode mode) {
  const std::uint64_t lens =
      image_bytes(static_cast<long long>(f.lens_view_width) * nim, f.lens_view_height, mode);
  const std::uint64_t print = image_bytes(f.width, f.height, mode);
  // A horizontal, multi-copy or bordered print is made in bands even in memory, so the cost of a
  // band replaces the full canvas. The view width passed is 0 because the lens views are already
  // counted in `lens`.
  if (f.orientation != LensOrientation::Vertical || f.copies.size() > 1 || f.border_x > 0)
    return lens + print + banded_bytes(f, nim, 0, mode);
  const std::uint64_t canvas = image_bytes(f.canvas_width, f.canvas_height, mode);
  const std::uint64_t target =
      image_bytes(static_cast<long long>(f.nsteps) * f.cell_pixels, f.canvas_height, mode);
  // The two stages do not peak together, so the larger one counts and not their sum; the canvas is
  // in both because calibration reads it while the print is filled.
  return std::max(lens + canvas + target, canvas + print);
}

// Everything here scales with the default band height, not with the print's height, which is why a
// very long print stays affordable.
std::uint64_t banded_bytes(const PrintFigures& f, int nim, int view_width, imaging::Mode mode) {
  const int rows = default_band_rows(f, mode);
  // Canvas and print rows, the two half strips of the calibration, and as much again for
  // the sink's strips and the allocator.
  const std::uint64_t band =
      2 * (image_bytes(f.canvas_width, rows, mode) * 2 + image_bytes(f.width, rows, mode));
  // For each view, a band holds the lens columns plus the `view_width` source columns they are
  // reduced from; with `view_width` 0 only the lens columns remain.
  const std::uint64_t lens =
      image_bytes(static_cast<long long>(f.frame_ncells + view_width) * nim, rows, mode);
  // A fixed 64 MiB is added whatever the print's size, so even a tiny print is never estimated
  // below that.
  return band + lens + (64u << 20);
}

bool within_memory_limit(const PrintFigures& f) {
  // The areas are multiplied as doubles, so sides too large for an integer product still compare
  // correctly with the limit.
  const auto pixels = [](long long w, long long h) {
    return static_cast<double>(w) * static_cast<double>(h);
  };
  const double limit = static_cast<double>(max_canvas_pixels);
  return pixels(f.canvas_width, f.canvas_height) <= limit && pixels(f.width, f.height) <= limit &&
         pixels(static_cast<long long>(f.nsteps) * f.cell_pixels, f.canvas_height) <= limit;
}

PrintPath choose_print_path(const PrintFigures& figures, int nim, imaging::Mode mode,
                            std::optional<std::uint64_t> available) {
  // The pixel limit comes before the memory question, so plenty of free memory cannot select the
  // in-memory path for a canvas over the limit.
  if (!within_memory_limit(figures)) return PrintPath::Banded;
  if (!available) return PrintPath::InMemory;
  return in_memory_bytes(figures, nim, mode) <= *available / 2 ? PrintPath::InMemory
                                                                            : PrintPath::Banded;
}

std::string print_size_text(const PrintFigures& f) {
  // Pixels over density gives inches, then millimetres: 143400 / 2400 * 25.4 = 1517.65. Each side
  // uses its own density, as the two can differ widely.
  const double width_mm = f.width / f.resolution.x_dpi * mm_per_inch;
  const double height_mm = f.height / f.resolution.y_dpi * mm_per_inch;
  return std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels, " + rounded(width_mm, 2) +
         " x " + rounded(height_mm, 2) + " mm, " + rounded(f.resolution.x_dpi, 4) + " x " +
         rounded(f.resolution.y_dpi, 4) + " pixels/inch";
}

std::string trim_boxes_text(const PrintFigures& f) {
  std::string boxes;
  for (const PrintCopy& copy : f.copies)
    boxes += (boxes.empty() ? "" : "; ") + std::to_string(copy.trim.left) + ", " + std::to_string(copy.trim.top) +
             ", " + std::to_string(copy.trim.right) + ", " + std::to_string(copy.trim.bottom);
  return std::string(f.copies.size() > 1 ? "trim boxes" : "trim box") + " (left, top, right, bottom): " + boxes +
         (f.copies.size() > 1 ? "" : " pixels");
}

// Plans the print for trial numbers of copies and measures the planned sides, so borders, bleed
// and gutter rounding are counted exactly as in the real print.
std::optional<SheetFit> sheet_fit(const InterlacePrintSettings& settings, int nim, int view_width, int view_height) {
  const PrintLayout& layout = settings.layout;
  if (layout.sheet_width <= 0 || layout.sheet_height <= 0) return std::nullopt;
  // The print's sides in mm for a number of copies; the width depends only on the copies
  // across, the height only on those down.
  const auto size_mm = [&](int across, int down) {
    // Works on a copy of the settings, so the trials leave the caller's layout alone. Planning for
    // the band path keeps the in-memory pixel limit from deciding what fits on paper.
    InterlacePrintSettings s = settings;
    s.layout.copies_across = across;
    s.layout.copies_down = down;
    const PrintFigures f = plan_print(s, nim, view_width, view_height, PrintPath::Banded).figures;
    return std::pair{f.width / f.resolution.x_dpi * mm_per_inch, f.height / f.resolution.y_dpi * mm_per_inch};
  };
  // The 1e-9 mm of slack keeps a print exactly as large as the sheet from failing through
  // floating-point error.
  const auto within = [](double size, double room) { return size <= room + 1e-9; };
  // The most copies whose side fits, by halving the range (the sides grow with the copies).
  // A count whose print could not be made at all does not fit either.
  const auto most = [&](auto side, double room) {
    const auto fits = [&](int n) {
      try {
        return within(side(n), room);
      } catch (const std::invalid_argument&) {
        return false;
      }
    };
    // `low` is a count known to fit, or 0 when none has, and counts above `high` are ruled out;
    // the first trial is (0 + 1000 + 1) / 2 = 500.
    int low = 0, high = max_copies;
    while (low < high) {
      // Rounded up so that the loop ends: with low 4 and high 5, rounding down would try 4 again
      // and again, while 5 settles it either way.
      const int mid = (low + high + 1) / 2;
      if (fits(mid))
        low = mid;
      else
        high = mid - 1;
    }
    return low;
  };
  SheetFit fit;
  // The requested layout is measured outside the search's try block, so an impossible one throws
  // to the caller instead of counting as a print that does not fit.
  std::tie(fit.width_mm, fit.height_mm) = size_mm(layout.copies_across, layout.copies_down);
  fit.fits = within(fit.width_mm, layout.sheet_width) && within(fit.height_mm, layout.sheet_height);
  // Each direction is searched with a single copy in the other, which is enough because the two
  // sides do not affect each other.
  fit.copies_across = most([&](int n) { return size_mm(n, 1).first; }, layout.sheet_width);
  fit.copies_down = most([&](int n) { return size_mm(1, n).second; }, layout.sheet_height);
  return fit;
}

std::string sheet_fit_text(const SheetFit& fit, const PrintLayout& layout) {
  const std::string sheet = "the sheet of " + format_decimal(layout.sheet_width) + " x " +
                            format_decimal(layout.sheet_height) + " mm";
  const std::string print = "the print (" + rounded(fit.width_mm, 2) + " x " + rounded(fit.height_mm, 2) + " mm)";
  // A zero in either direction means no copy fits at all, so "3 x 0 copies" is never printed.
  const std::string copies = fit.copies_across > 0 && fit.copies_down > 0
                                 ? std::to_string(fit.copies_across) + " x " + std::to_string(fit.copies_down) +
                                       " copies would fit"
                                 : "not one copy would fit";
  return (fit.fits ? sheet + " holds " + print : print + " does not fit " + sheet) + "; " + copies;
}

std::string band_progress_text(long long rows_done, long long rows_total, double seconds) {
  std::string text = "Rows done: " + std::to_string(rows_done) + " of " + std::to_string(rows_total);
  // Leaves before the division when no row is done, and gives no estimate once all rows are done.
  if (rows_done <= 0 || rows_done >= rows_total || seconds < 1) return text;
  // Rounded up, so unfinished work never shows 0 s: 1200 of 4040 rows in 52.8 s leave 52.8 * 2840
  // / 1200 = 124.96, shown as 2 min 5 s.
  const auto left = static_cast<long long>(
      std::ceil(seconds * static_cast<double>(rows_total - rows_done) / static_cast<double>(rows_done)));
  text += ", about ";
  // From an hour on the seconds are dropped: 3725 s reads "1 h 2 min".
  if (left >= 3600)
    text += std::to_string(left / 3600) + " h " + std::to_string(left % 3600 / 60) + " min";
  else if (left >= 60)
    text += std::to_string(left / 60) + " min " + std::to_string(left % 60) + " s";
  else
    text += std::to_string(left) + " s";
  return text + " left";
}

}  // namespace lenticular
