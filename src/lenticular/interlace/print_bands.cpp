// SPDX-License-Identifier: GPL-3.0-or-later
// One copy's canvas rows [y0, y1) start as the background row, get the rows of the three
// targets pasted in the order the in-memory path pastes them, then the view rows under
// them interlaced at the same placement. Copies on a sheet repeat those rows at their
// offsets, and a band of sheet rows is calibrated with calim_centered (which is horizontal
// only, so a band calibrates exactly as those rows of the whole canvas do).
//
// Under horizontal lenses the file's rows are the lens frame's columns. A file row is a
// calibrated mix of a few canvas columns, and a canvas column turned is a plain row: the
// background pixel of that column, the target's column (its centre marks at both ends) and
// one row of one view reduced to a row per lens. So those turned columns are made as rows
// and calibrated down the columns (PaddedRowResampler, byte for byte the calibration along
// rows), and no turned copy of a view or of the print is ever made.
#include "lenticular/interlace/print_bands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/interlace/print_marks.h"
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

bool turned(const InterlacePrintSettings& settings) {
  return settings.layout.orientation == LensOrientation::Horizontal;
}

/// Where the three targets go, in the order they are pasted: left edge, right edge, the
/// middle moved left to a cell boundary (as Interlace::paste_targets places them).
std::vector<int> target_columns(const Interlace& layout, int target_width) {
  const int cell = static_cast<int>(layout.cs);
  const int canvas_width = layout.canvas_ncells * cell;
  const int free_width = canvas_width - target_width;
  const int middle = static_cast<int>(truncate_to_int(free_width / 2.0 / cell)) * cell;
  return {0, free_width, middle};
}

/// Pastes `count` pixels at column x of a row `out_width` wide, clipped (as imaging::paste clips).
void paste_pixels(std::uint8_t* out, int out_width, const std::uint8_t* in, int count, int x, int bands) {
  const int first = std::max(0, -x);
  const int last = std::min(count, out_width - x);
  if (first >= last) return;
  std::memcpy(out + static_cast<std::size_t>(x + first) * bands, in + static_cast<std::size_t>(first) * bands,
              static_cast<std::size_t>(last - first) * bands);
}

/// Fills pixels [begin, end) of a row with one pixel.
void fill_pixels(std::uint8_t* out, int begin, int end, const std::uint8_t* pixel, int bands) {
  for (int x = begin; x < end; ++x) std::memcpy(out + static_cast<std::size_t>(x) * bands, pixel, bands);
}

/// One copy's canvas in the lens frame: everything a band needs that does not depend on
/// the band.
struct CopyCanvas {
  const Interlace& layout;
  const std::vector<const Image*>& views;  // in interlace order
  const InterlacePrintSettings& settings;
  int lens_columns;
  Image background;
  TargetRows target;
  std::vector<int> target_x;
  ViewPlacement placement;

  int width() const { return background.width(); }
  int height() const { return layout.canvas_heightp; }

  /// Canvas rows [y0, y0 + rows), under vertical lenses.
  Image rows(int y0, int rows) const {
    Image band = Image::uninitialized(width(), rows, layout.mode);
    imaging::parallel_for(
        0, rows,
        [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
          for (std::ptrdiff_t r = begin; r < end; ++r) {
            std::uint8_t* out = band.row(static_cast<int>(r));
            std::memcpy(out, background.row(0), background.stride());
            const Image& t = target.at(y0 + static_cast<int>(r));
            for (const int x : target_x) paste_pixels(out, band.width(), t.row(0), t.width(), x, band.bands());
          }
        },
        16);
    interlace_views(band, y0);
    return band;
  }

  /// Canvas column x turned a quarter clockwise, as a row `height()` pixels long, under
  /// horizontal lenses: its pixel i is canvas pixel (x, height − 1 − i). The views are
  /// reduced to a row per lens, so view column c of the turned view is their row c.
  void turned_column(int x, std::uint8_t* out) const {
    const int bands = imaging::bands(layout.mode);
    const int h = height();
    fill_pixels(out, 0, h, background.pixel(x, 0), bands);
    // The last target pasted over this column shows; its centre marks lie at both ends.
    for (auto t = target_x.rbegin(); t != target_x.rend(); ++t) {
      const int column = x - *t;
      if (column < 0 || column >= target.row.width()) continue;
      const int marks = std::min(target.mark_height, h);
      fill_pixels(out, 0, h, target.row.pixel(column, 0), bands);
      fill_pixels(out, 0, marks, target.marked_row.pixel(column, 0), bands);
      fill_pixels(out, std::max(h - marks, 0), h, target.marked_row.pixel(column, 0), bands);
      break;
    }
    const long long c = floor_div(x - placement.hor, layout.cpw);
    const long long nim = static_cast<long long>(views.size());
    if (c < 0 || c >= static_cast<long long>(lens_columns) * nim) return;
    const Image& view = *views[static_cast<std::size_t>(c % nim)];
    // Turned view row v (canvas row placement.ver + v) is view column width − 1 − v.
    paste_pixels(out, h, view.row(static_cast<int>(c / nim)), view.width(), h - view.width() - placement.ver, bands);
  }

 private:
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

/// The print's rows under vertical lenses: sheet canvas rows (copies side by side at their
/// offsets, paper in the gutters) calibrated along the rows.
class VerticalPrintRows {
 public:
  VerticalPrintRows(const CopyCanvas& copy, const PrintPlan& plan, double interden, double printden)
      : m_copy(copy), m_sheet(plan.sheet), m_interden(interden), m_printden(printden) {}

  Image rows(int y0, int count) const { return calim_centered(sheet_rows(y0, count), m_interden, m_printden).image; }

 private:
  Image sheet_rows(int y0, int count) const {
    if (m_sheet.across == 1 && m_sheet.along == 1) return m_copy.rows(y0, count);
    Image band(static_cast<int>(m_sheet.width()), count, m_copy.layout.mode, imaging::white);
    for (int r = 0; r < count;) {
      const long long y = y0 + r;
      const long long copy_row = y % m_sheet.pitch_along();
      const int run = static_cast<int>(std::min<long long>(
          count - r, copy_row < m_sheet.copy_height ? m_sheet.copy_height - copy_row : m_sheet.pitch_along() - copy_row));
      if (copy_row < m_sheet.copy_height) {
        const Image rows = m_copy.rows(static_cast<int>(copy_row), run);
        for (int a = 0; a < m_sheet.across; ++a)
          imaging::paste(band, rows, static_cast<int>(a * m_sheet.pitch_across()), r);
      }
      r += run;
    }
    return band;
  }

  const CopyCanvas& m_copy;
  SheetGeometry m_sheet;
  double m_interden;
  double m_printden;
};

/// The print's rows under horizontal lenses: file row y is print column y of the lens
/// frame, calibrated from the sheet canvas's columns turned into rows.
class HorizontalPrintRows {
 public:
  HorizontalPrintRows(const CopyCanvas& copy, const PrintPlan& plan)
      : m_copy(copy),
        m_sheet(plan.sheet),
        m_cal(plan.calibration),
        m_width(static_cast<int>(plan.sheet.height())),
        m_resampler(m_width, copy.layout.mode, m_cal.half, static_cast<int>(m_cal.p1), static_cast<int>(m_cal.p2),
                    m_cal.kept, imaging::Filter::Bicubic, 255) {}

  Image rows(int y0, int count) const {
    // The half-canvas rows each output row reads: the right half from the centre
    // outwards, the left half mirrored, so from the centre inwards.
    std::vector<std::pair<int, int>> reads(static_cast<std::size_t>(count));
    int first = m_cal.half * 2;
    int last = 0;
    for (int r = 0; r < count; ++r) {
      reads[static_cast<std::size_t>(r)] = m_resampler.reads(half_row(y0 + r));
      const auto [begin, end] = canvas_span(y0 + r, reads[static_cast<std::size_t>(r)]);
      first = std::min(first, begin);
      last = std::max(last, end);
    }
    const int bands = imaging::bands(m_copy.layout.mode);
    Image columns = Image::uninitialized(m_width, std::max(last - first, 1), m_copy.layout.mode);
    imaging::parallel_for(first, last, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
      for (std::ptrdiff_t x = begin; x < end; ++x) {
        std::uint8_t* row = columns.row(static_cast<int>(x - first));
        sheet_column(static_cast<int>(x), row, bands);
        m_resampler.prepare(row);
      }
    }, 4);
    Image out = Image::uninitialized(m_width, count, m_copy.layout.mode);
    imaging::parallel_for(0, count, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
      std::vector<const std::uint8_t*> taps;
      for (std::ptrdiff_t r = begin; r < end; ++r) {
        const int y = y0 + static_cast<int>(r);
        const auto [from, to] = reads[static_cast<std::size_t>(r)];
        taps.clear();
        for (int s = from; s < std::min(to, m_cal.half); ++s) taps.push_back(columns.row(canvas_column(y, s) - first));
        m_resampler.resample(half_row(y), taps.data(), out.row(static_cast<int>(r)));
      }
    }, 4);
    return out;
  }

 private:
  bool right_half(int y) const { return y >= m_cal.kept; }
  /// The row of its half's calibration that print row y is.
  int half_row(int y) const { return right_half(y) ? y - m_cal.kept : m_cal.kept - 1 - y; }
  /// The canvas column that position s of print row y's half is.
  int canvas_column(int y, int s) const { return right_half(y) ? m_cal.half + s : m_cal.half - 1 - s; }
  /// The canvas columns [begin, end) print row y reads (the padding past the half aside).
  std::pair<int, int> canvas_span(int y, std::pair<int, int> read) const {
    const int last = std::min(read.second, m_cal.half) - 1;
    if (last < read.first) return {m_cal.half * 2, 0};
    const int a = canvas_column(y, read.first);
    const int b = canvas_column(y, last);
    return {std::min(a, b), std::max(a, b) + 1};
  }

  /// Sheet canvas column x turned into a row: the copy's turned column repeated along the
  /// lenses, paper in the gutters.
  void sheet_column(int x, std::uint8_t* out, int bands) const {
    const long long copy_column = x % m_sheet.pitch_across();
    const int h = m_copy.height();
    if (copy_column >= m_sheet.copy_width) {
      std::memset(out, 255, static_cast<std::size_t>(m_width) * bands);
      return;
    }
    m_copy.turned_column(static_cast<int>(copy_column), out);
    if (m_sheet.along == 1) return;
    std::memset(out + static_cast<std::size_t>(h) * bands, 255, static_cast<std::size_t>(m_width - h) * bands);
    for (int b = 1; b < m_sheet.along; ++b)
      std::memcpy(out + static_cast<std::size_t>(b * m_sheet.pitch_along()) * bands, out,
                  static_cast<std::size_t>(h) * bands);
  }

  const CopyCanvas& m_copy;
  SheetGeometry m_sheet;
  CalibrationSize m_cal;
  int m_width;
  imaging::PaddedRowResampler m_resampler;
};

/// Shows each band to the observer, with its first row, and passes it on.
class ObservedSink : public imaging::RowSink {
 public:
  ObservedSink(imaging::RowSink& out, const BandObserver& observe) : m_out(out), m_observe(observe) {}
  void write(const Image& rows) override {
    if (m_observe) m_observe(rows, m_next);
    m_next += rows.height();
    m_out.write(rows);
  }
  void finish() override { m_out.finish(); }

 private:
  imaging::RowSink& m_out;
  const BandObserver& m_observe;
  int m_next = 0;
};

/// Collects the rows of an image in memory.
class ImageSink : public imaging::RowSink {
 public:
  ImageSink(int width, int height, imaging::Mode mode) : m_image(Image::uninitialized(width, height, mode)) {}
  void write(const Image& rows) override {
    imaging::paste(m_image, rows, 0, m_next);
    m_next += rows.height();
  }
  void finish() override {}
  Image take() { return std::move(m_image); }

 private:
  Image m_image;
  int m_next = 0;
};

}  // namespace

int default_band_rows(const PrintFigures& figures, imaging::Mode mode) {
  // Under horizontal lenses the canvas is made a column at a time, each as wide as the file.
  const int canvas = figures.orientation == LensOrientation::Horizontal ? 0 : figures.canvas_width;
  const std::size_t widest = static_cast<std::size_t>(std::max({figures.width, canvas, 1})) *
                             static_cast<std::size_t>(imaging::bands(mode));
  return static_cast<int>(
      std::clamp<std::size_t>(band_bytes / widest, 1, static_cast<std::size_t>(std::max(figures.height, 1))));
}

PrintFigures interlace_in_bands(std::span<const Image> views, const InterlacePrintSettings& settings,
                                imaging::RowSink& sink, imaging::Progress& progress, int band_rows,
                                const BandObserver& observe, const SlugLabels& labels) {
  detail::require_views(static_cast<int>(views.size()));
  detail::check_views_alike(views);
  const int nim = static_cast<int>(views.size());
  const int lens_columns = lenticular::lens_columns(settings);
  const PrintPlan plan =
      plan_print(settings, nim, views.front().width(), views.front().height(), PrintPath::Banded);
  const imaging::Mode mode = views.front().mode();
  const Interlace layout = Interlace::layout(plan.engine, nim, mode, plan.nsteps, max_banded_pixels);
  const bool turn = turned(settings);

  // Under horizontal lenses the views are reduced to a row per lens first (unless they
  // come so), as the turned views would be reduced to a column per lens.
  imaging::Sequence reduced;
  if (turn && views.front().height() != lens_columns) {
    reduced.resize(views.size());
    imaging::parallel_for_each(0, nim, [&](std::ptrdiff_t i) {
      progress.check();
      reduced[static_cast<std::size_t>(i)] = lens_view(views[static_cast<std::size_t>(i)], settings);
    });
    views = reduced;
  }
  // Taken left to right, the last view is the leftmost column of every cell.
  std::vector<const Image*> order;
  for (const Image& view : views) order.push_back(&view);
  if (settings.direction == Direction::LR) std::reverse(order.begin(), order.end());

  progress.stage("Interlacing...");
  CopyCanvas copy{layout,
                  order,
                  settings,
                  lens_columns,
                  layout.background_row(),
                  target_rows(layout.target_grid(), plan.nsteps, 1, 1),
                  {},
                  {}};
  copy.target_x = target_columns(layout, copy.target.row.width());
  copy.placement = layout.view_placement(lens_columns, turn ? views.front().width() : views.front().height());
  std::optional<VerticalPrintRows> vertical;
  std::optional<HorizontalPrintRows> horizontal;
  if (turn)
    horizontal.emplace(copy, plan);
  else
    vertical.emplace(copy, plan, settings.lpi * layout.cs, settings.hppi);

  ObservedSink observed(sink, observe);
  std::optional<MarkedSink> marked;
  if (settings.layout.marks) marked.emplace(observed, plan.figures, mode, slug_text(plan.figures, labels));
  imaging::RowSink& out = marked ? static_cast<imaging::RowSink&>(*marked) : observed;

  const int height = plan.figures.height - 2 * plan.figures.border_y;
  const int rows_per_band = band_rows > 0 ? band_rows : default_band_rows(plan.figures, mode);
  for (int y0 = 0; y0 < height; y0 += rows_per_band) {
    progress.check();
    const int rows = std::min(rows_per_band, height - y0);
    out.write(turn ? horizontal->rows(y0, rows) : vertical->rows(y0, rows));
    progress.fraction(static_cast<double>(y0 + rows) / height);
  }
  progress.check();
  out.finish();
  return plan.figures;
}

InterlacedPrint interlace_in_memory_bands(imaging::Sequence views, const InterlacePrintSettings& settings,
                                          imaging::Progress& progress, const SlugLabels& labels) {
  detail::require_views(static_cast<int>(views.size()));
  const PrintPlan plan = plan_print(settings, static_cast<int>(views.size()), views.front().width(),
                                    views.front().height(), PrintPath::InMemory);
  ImageSink sink(plan.figures.width, plan.figures.height, views.front().mode());
  InterlacedPrint print;
  static_cast<PrintFigures&>(print) = interlace_in_bands(views, settings, sink, progress, 0, {}, labels);
  print.image = sink.take();
  return print;
}

}  // namespace lenticular
