// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/print_job.h"

#include <algorithm>
#include <cmath>

#include "lenticular/interlace/print_bands.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

std::uint64_t image_bytes(long long width, long long height, imaging::Mode mode) {
  return static_cast<std::uint64_t>(std::max(width, 0LL)) *
         static_cast<std::uint64_t>(std::max(height, 0LL)) * static_cast<std::uint64_t>(imaging::bands(mode));
}

std::string rounded(double x, int digits) { return format_decimal(round_half_even(x, digits)); }

}  // namespace

std::uint64_t in_memory_bytes(const PrintFigures& f, int nim, int view_height, imaging::Mode mode) {
  const std::uint64_t lens = image_bytes(static_cast<long long>(f.frame_ncells) * nim, view_height, mode);
  const std::uint64_t canvas = image_bytes(f.canvas_width, f.canvas_height, mode);
  const std::uint64_t target =
      image_bytes(static_cast<long long>(f.nsteps) * f.cell_pixels, f.canvas_height, mode);
  const std::uint64_t print = image_bytes(f.width, f.height, mode);
  return std::max(lens + canvas + target, canvas + print);
}

std::uint64_t banded_bytes(const PrintFigures& f, int nim, int view_width, imaging::Mode mode) {
  const int rows = default_band_rows(f, mode);
  // Canvas and print rows, the two half strips of the calibration, and as much again for
  // the sink's strips and the allocator.
  const std::uint64_t band =
      2 * (image_bytes(f.canvas_width, rows, mode) * 2 + image_bytes(f.width, rows, mode));
  const std::uint64_t lens =
      image_bytes(static_cast<long long>(f.frame_ncells + view_width) * nim, rows, mode);
  return band + lens + (64u << 20);
}

bool within_memory_limit(const PrintFigures& f) {
  const auto pixels = [](long long w, long long h) {
    return static_cast<double>(w) * static_cast<double>(h);
  };
  const double limit = static_cast<double>(max_canvas_pixels);
  return pixels(f.canvas_width, f.canvas_height) <= limit && pixels(f.width, f.height) <= limit &&
         pixels(static_cast<long long>(f.nsteps) * f.cell_pixels, f.canvas_height) <= limit;
}

PrintPath choose_print_path(const PrintFigures& figures, int nim, int view_height, imaging::Mode mode,
                            std::optional<std::uint64_t> available) {
  if (!within_memory_limit(figures)) return PrintPath::Banded;
  if (!available) return PrintPath::InMemory;
  return in_memory_bytes(figures, nim, view_height, mode) <= *available / 2 ? PrintPath::InMemory
                                                                            : PrintPath::Banded;
}

std::string print_size_text(const PrintFigures& f) {
  const double width_mm = f.width / f.resolution.x_dpi * mm_per_inch;
  const double height_mm = f.height / f.resolution.y_dpi * mm_per_inch;
  return std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels, " + rounded(width_mm, 2) +
         " x " + rounded(height_mm, 2) + " mm, " + rounded(f.resolution.x_dpi, 4) + " x " +
         rounded(f.resolution.y_dpi, 4) + " pixels/inch";
}

std::string band_progress_text(long long rows_done, long long rows_total, double seconds) {
  std::string text = "Rows done: " + std::to_string(rows_done) + " of " + std::to_string(rows_total);
  if (rows_done <= 0 || rows_done >= rows_total || seconds < 1) return text;
  const auto left = static_cast<long long>(
      std::ceil(seconds * static_cast<double>(rows_total - rows_done) / static_cast<double>(rows_done)));
  text += ", about ";
  if (left >= 3600)
    text += std::to_string(left / 3600) + " h " + std::to_string(left % 3600 / 60) + " min";
  else if (left >= 60)
    text += std::to_string(left / 60) + " min " + std::to_string(left % 60) + " s";
  else
    text += std::to_string(left) + " s";
  return text + " left";
}

}  // namespace lenticular
