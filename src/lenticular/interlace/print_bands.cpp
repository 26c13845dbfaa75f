// SPDX-License-Identifier: GPL-3.0-or-later
// One band: canvas rows [y0, y1) start as the background row, get the rows of the three
// targets pasted in the order the in-memory path pastes them, then the view rows under
// them interlaced at the same placement, and are calibrated with calim_centered (which is
// horizontal only, so a band calibrates exactly as those rows of the whole canvas do).
#include "lenticular/interlace/print_bands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/interlace/target.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

using imaging::Image;

// The widest row of a band (canvas or print) times its rows, at most. A band's working
// images (canvas rows, calibration strips, print rows) come to about three times this, kept
// below what decoding two views takes, so the reduced views set the job's memory; larger
// bands are no faster.
constexpr std::size_t band_bytes = 4u << 20;

/// Where the three targets go, in the order they are pasted: left edge, right edge, the
/// middle moved left to a cell boundary (as Interlace::paste_targets places them).
std::vector<int> target_columns(const Interlace& layout, int target_width) {
  const int cell = static_cast<int>(layout.cs);
  const int canvas_width = layout.canvas_ncells * cell;
  const int free_width = canvas_width - target_width;
  const int middle = static_cast<int>(truncate_to_int(free_width / 2.0 / cell)) * cell;
  return {0, free_width, middle};
}

/// Everything a band needs that does not depend on the band.
struct BandMaker {
  const Interlace& layout;
  const std::vector<const Image*>& views;  // in interlace order
  const InterlacePrintSettings& settings;
  int lens_columns;
  Image background;
  TargetRows target;
  std::vector<int> target_x;
  ViewPlacement placement;

  /// Canvas rows [y0, y0 + rows).
  Image canvas_rows(int y0, int rows) const {
    Image band = Image::uninitialized(background.width(), rows, layout.mode);
    imaging::parallel_for(
        0, rows,
        [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
          for (std::ptrdiff_t r = begin; r < end; ++r) {
            std::uint8_t* out = band.row(static_cast<int>(r));
            std::memcpy(out, background.row(0), background.stride());
            const Image& t = target.at(y0 + static_cast<int>(r));
            for (const int x : target_x) paste_row(out, band.width(), t.row(0), t.width(), x, band.bands());
          }
        },
        16);
    interlace_views(band, y0);
    return band;
  }

 private:
  /// Pastes one target row at column x, clipped to the canvas row (as imaging::paste clips).
  static void paste_row(std::uint8_t* out, int out_width, const std::uint8_t* in, int in_width, int x,
                        int bands) {
    const int first = std::max(0, -x);
    const int last = std::min(in_width, out_width - x);
    if (first >= last) return;
    std::memcpy(out + static_cast<std::size_t>(x + first) * bands,
                in + static_cast<std::size_t>(first) * bands, static_cast<std::size_t>(last - first) * bands);
  }

  /// The view rows under canvas rows [y0, y0 + band height), at lens width, interlaced.
  void interlace_views(Image& band, int y0) const {
    const Image& first = *views.front();
    if (first.width() == lens_columns) {
      // Already one column per lens: interlaced straight from the views, which the kernel
      // clips to the band's rows.
      interlace(band, views, layout.cpw, placement.hor, placement.ver - y0);
      return;
    }
    const int v0 = std::max(0, y0 - placement.ver);
    const int v1 = std::min(first.height(), y0 + band.height() - placement.ver);
    if (v0 >= v1) return;
    imaging::Sequence lens(views.size());
    imaging::parallel_for(0, static_cast<std::ptrdiff_t>(views.size()),
                          [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
                            for (std::ptrdiff_t j = begin; j < end; ++j) {
                              const Image& view = *views[static_cast<std::size_t>(j)];
                              const Image rows = imaging::crop(view, {0, v0, view.width(), v1});
                              lens[static_cast<std::size_t>(j)] =
                                  imaging::resize(rows, lens_columns, rows.height(), settings.filter);
                            }
                          });
    interlace(band, lens, layout.cpw, placement.hor, placement.ver + v0 - y0);
  }
};

}  // namespace

int default_band_rows(const PrintFigures& figures, imaging::Mode mode) {
  const std::size_t widest = static_cast<std::size_t>(std::max({figures.width, figures.canvas_width, 1})) *
                             static_cast<std::size_t>(imaging::bands(mode));
  return static_cast<int>(
      std::clamp<std::size_t>(band_bytes / widest, 1, static_cast<std::size_t>(std::max(figures.height, 1))));
}

PrintFigures interlace_in_bands(std::span<const Image> views, const InterlacePrintSettings& settings,
                                imaging::RowSink& sink, imaging::Progress& progress, int band_rows,
                                const BandObserver& observe) {
  detail::require_views(static_cast<int>(views.size()));
  detail::check_views_alike(views);
  const int lens_columns = lenticular::lens_columns(settings);
  const PrintPlan plan =
      plan_print(settings, static_cast<int>(views.size()), views.front().height(), PrintPath::Banded);
  const Interlace layout = Interlace::layout(plan.engine, static_cast<int>(views.size()),
                                             views.front().mode(), plan.nsteps, max_banded_pixels);

  // Taken left to right, the last view is the leftmost column of every cell.
  std::vector<const Image*> order;
  for (const Image& view : views) order.push_back(&view);
  if (settings.direction == Direction::LR) std::reverse(order.begin(), order.end());

  progress.stage("Interlacing...");
  BandMaker maker{layout,
                  order,
                  settings,
                  lens_columns,
                  layout.background_row(),
                  target_rows(layout.target_grid(), plan.nsteps, 1, 1),
                  {},
                  {}};
  maker.target_x = target_columns(layout, maker.target.row.width());
  maker.placement = layout.view_placement(lens_columns, views.front().height());

  const int height = plan.figures.height;
  const int rows_per_band = band_rows > 0 ? band_rows : default_band_rows(plan.figures, layout.mode);
  const double interden = settings.lpi * layout.cs;
  for (int y0 = 0; y0 < height; y0 += rows_per_band) {
    progress.check();
    const int rows = std::min(rows_per_band, height - y0);
    const Image print_rows = calim_centered(maker.canvas_rows(y0, rows), interden, settings.hppi).image;
    if (observe) observe(print_rows, y0);
    sink.write(print_rows);
    progress.fraction(static_cast<double>(y0 + rows) / height);
  }
  progress.check();
  sink.finish();
  return plan.figures;
}

}  // namespace lenticular
