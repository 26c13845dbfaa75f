// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/interlace_print.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/memory.h"
#include "imaging/parallel.h"
#include "imaging/progress.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/interlace/print_bands.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

using imaging::Image;
using imaging::Sequence;

struct ViewShape {
  int width = 0;
  int height = 0;
  imaging::Mode mode = imaging::Mode::RGB;
  bool operator==(const ViewShape&) const = default;
};

std::string shape_text(const ViewShape& shape) {
  return std::to_string(shape.width) + " x " + std::to_string(shape.height) + " " + imaging::mode_name(shape.mode);
}

void check_same_shape(const std::vector<ViewShape>& shapes) {
  for (std::size_t i = 1; i < shapes.size(); ++i)
    if (shapes[i] != shapes[0])
      throw imaging::ImageError("View " + std::to_string(i + 1) + " is " + shape_text(shapes[i]) + " but view 1 is " +
                                shape_text(shapes[0]) + ": all views must have one size and mode");
}

/// Reduces every view as soon as view_at(i) delivers it. Each thread takes the next view
/// when it is free, so decoding one view overlaps reducing another and a slow file holds
/// up no fixed share of the others; the full-size view is dropped once reduced. A failure
/// is the one of the first failing view in order, whatever the thread count.
template <class ViewAt>
Sequence reduce_views(int nim, const InterlacePrintSettings& settings, imaging::Progress& progress, ViewAt&& view_at) {
  detail::require_views(nim);
  lens_columns(settings);  // refuses a bad picture width before anything is read
  progress.stage("Reading images...");
  Sequence lens(static_cast<std::size_t>(nim));
  std::vector<ViewShape> shapes(static_cast<std::size_t>(nim));
  imaging::ItemProgress views_done(progress, static_cast<std::size_t>(nim));
  imaging::parallel_for_each(0, nim, [&](std::ptrdiff_t i) {
    progress.check();
    decltype(auto) view = view_at(static_cast<int>(i));
    const auto k = static_cast<std::size_t>(i);
    shapes[k] = {view.width(), view.height(), view.mode()};
    lens[k] = lens_view(view, settings);
    views_done.item_done();
  });
  check_same_shape(shapes);
  // The full-size views are gone; the canvas and the print are of other sizes.
  imaging::release_free_memory();
  progress.check();
  return lens;
}

}  // namespace

void detail::require_views(int nim) {
  if (nim < 2) throw std::invalid_argument("A print needs at least two views, not " + std::to_string(nim));
}

void detail::check_views_alike(std::span<const Image> views) {
  std::vector<ViewShape> shapes;
  for (const Image& view : views) shapes.push_back({view.width(), view.height(), view.mode()});
  check_same_shape(shapes);
}

int target_nsteps(double hppi, double lpi) {
  detail::require_positive(hppi, "hppi");
  detail::require_positive(lpi, "lpi");
  const double steps = std::max(hppi / 2 / lpi, 7.0);
  if (steps > max_canvas_side)
    throw SettingError("{hppi} / {lpi} = " + format_decimal(hppi / lpi) +
                       " needs alignment targets wider than the largest canvas (" + std::to_string(max_canvas_side) +
                       " pixels a side)");
  const int nsteps = static_cast<int>(truncate_to_int(steps));
  return nsteps % 2 == 0 ? nsteps + 1 : nsteps;
}

double print_vppi(int view_height, double picth) { return view_height / (picth / mm_per_inch); }

namespace {

bool turned(const InterlacePrintSettings& settings) {
  return settings.layout.orientation == LensOrientation::Horizontal;
}

/// The picture with its bleed across and along the lenses, mm.
double across_mm(const InterlacePrintSettings& s) { return (turned(s) ? s.picth : s.pictw) + 2 * s.layout.bleed; }
double along_mm(const InterlacePrintSettings& s) { return (turned(s) ? s.pictw : s.picth) + 2 * s.layout.bleed; }

/// Runs `make` (which builds the engine's geometry in the lens frame) so that a refused
/// size names the picture's sides as the user entered them: under horizontal lenses the
/// engine's width is the picture's height.
template <class Make>
auto named_as_entered(const InterlacePrintSettings& settings, Make&& make) {
  try {
    return make();
  } catch (const SettingError& error) {
    if (!turned(settings)) throw;
    throw SettingError(error.named([](const std::string& key) {
      return "{" + (key == "pictw" ? std::string("picth") : key == "picth" ? std::string("pictw") : key) + "}";
    }));
  }
}

/// Places the copies and the lens grid: in the lens frame the calibration maps a canvas
/// position X to m + (X − n) × factor (both halves are resampled from the centre
/// outward), so every cell boundary, whole cells apart on the canvas, stays whole
/// realised cells apart on the print.
void place_copies(const PrintPlan& plan, const InterlacePrintSettings& s, int nim, int lens_count, int along_px,
                  PrintFigures& f) {
  const CalibrationSize& cal = plan.calibration;
  const SheetGeometry& sheet = plan.sheet;
  const int cs = plan.geometry.cs;
  const auto on_print = [&](double x) { return cal.kept + (x - cal.half) * cal.factor; };
  const auto whole = [](double x) { return static_cast<int>(round_half_even(snap_whole(x))); };
  const Interlace layout = Interlace::layout(plan.engine, nim, imaging::Mode::L, plan.nsteps, max_banded_pixels);
  const ViewPlacement at = layout.view_placement(lens_count, along_px);
  // The picture's own size in print pixels: the views cover it and the bleed around it.
  const double picture_across = (across_mm(s) - 2 * s.layout.bleed) / mm_per_inch * s.hppi;
  const double picture_along = (along_mm(s) - 2 * s.layout.bleed) / mm_per_inch * plan.engine.vppi;
  // The trim box: the picture's size centred on the views, never reaching past them (the
  // views cover whole lenses, a little more or less than the picture with its bleed).
  const auto trim = [&](double from, double to, double size) {
    const double centre = (from + to) / 2;
    const double half = std::min(size, to - from) / 2;
    return std::pair{whole(centre - half), whole(centre + half)};
  };
  const bool turn = turned(s);
  const int lens_height = static_cast<int>(sheet.height());
  const int across_border = turn ? f.border_y : f.border_x;
  for (int a = 0; a < sheet.across; ++a)
    for (int b = 0; b < sheet.along; ++b) {
      const long long x0 = a * sheet.pitch_across() + at.hor;
      const long long x1 = x0 + static_cast<long long>(lens_count) * cs;
      const long long y0 = b * sheet.pitch_along() + at.ver;
      const auto [left, right] =
          trim(on_print(static_cast<double>(x0)), on_print(static_cast<double>(x1)), picture_across);
      const auto [top, bottom] = trim(static_cast<double>(y0), static_cast<double>(y0 + along_px), picture_along);
      const imaging::Box box{left, top, right, bottom};
      const double centre_cell = round_half_even(static_cast<double>(x0 + x1) / 2 / cs);
      PrintCopy copy{box, on_print(centre_cell * cs) + across_border};
      // Turned a quarter clockwise: lens-frame (x, y) goes to (height − 1 − y, x).
      if (turn) copy.trim = {lens_height - box.bottom, box.left, lens_height - box.top, box.right};
      copy.trim = {copy.trim.left + f.border_x, copy.trim.top + f.border_y, copy.trim.right + f.border_x,
                   copy.trim.bottom + f.border_y};
      f.copies.push_back(copy);
    }
  std::sort(f.copies.begin(), f.copies.end(), [](const PrintCopy& p, const PrintCopy& q) {
    return std::pair(p.trim.top, p.trim.left) < std::pair(q.trim.top, q.trim.left);
  });
  f.grid.cell = f.cs;
  f.grid.origin = on_print(round_half_even(static_cast<double>(cal.half) / cs) * cs) + across_border;
  f.grid.lpi = f.lpi;
  f.grid.views = nim;
  f.grid.direction = s.direction;
  f.grid.orientation = s.layout.orientation;
}

}  // namespace

int lens_columns(const InterlacePrintSettings& settings) {
  const double cells = named_as_entered(settings, [&] { return detail::frame_cells(across_mm(settings), settings.lpi); });
  if (cells > max_canvas_side)
    throw SettingError(std::string(turned(settings) ? "{picth} " : "{pictw} ") +
                       format_decimal(turned(settings) ? settings.picth : settings.pictw) + " mm at " +
                       format_decimal(settings.lpi) + " lpi is " + format_decimal(cells) +
                       " lenses, more than the largest canvas (" + std::to_string(max_canvas_side) +
                       " pixels a side)");
  return static_cast<int>(cells);
}

PrintPlan plan_print(const InterlacePrintSettings& s, int nim, int view_width, int view_height, PrintPath path) {
  detail::require_views(nim);
  check_layout(s.layout);
  detail::require_positive(s.pictw, "pictw");
  detail::require_positive(s.picth, "picth");
  if (view_width < 1 || view_height < 1) throw imaging::ImageError("The views have no pixels");
  const bool turn = turned(s);
  const int along_px = turn ? view_width : view_height;
  const int lens_count = lens_columns(s);
  PrintPlan plan;
  plan.engine = {s.hppi, print_vppi(along_px, along_mm(s)), s.lpi, across_mm(s), along_mm(s), s.marginh, s.tpos};
  plan.nsteps = target_nsteps(s.hppi, s.lpi);
  // Only the engine's own path holds the canvas and the print whole; a layout is made band
  // by band, into a file or into the image alone.
  const bool engine_whole = path == PrintPath::InMemory && s.layout.is_single_vertical();
  plan.geometry = named_as_entered(s, [&] {
    return canvas_geometry(plan.engine, nim, plan.nsteps, engine_whole ? max_canvas_pixels : max_banded_pixels);
  });
  const CanvasGeometry& g = plan.geometry;
  plan.sheet = sheet_geometry(s.layout, g.canvas_width(), g.canvas_heightp, g.cs, s.lpi, plan.engine.vppi);
  detail::check_canvas("sheet canvas", static_cast<double>(plan.sheet.width()),
                       static_cast<double>(plan.sheet.height()), max_banded_pixels);
  plan.calibration = calibration_size(static_cast<int>(plan.sheet.width()), s.lpi * g.cs, s.hppi);

  PrintFigures& f = plan.figures;
  f.cpw = g.cpw;
  f.cell_pixels = g.cs;
  f.frame_ncells = g.frame_ncells;
  f.lens_view_width = turn ? view_width : lens_count;
  f.lens_view_height = turn ? lens_count : view_height;
  f.nsteps = plan.nsteps;
  f.canvas_width = static_cast<int>(plan.sheet.width());
  f.canvas_height = static_cast<int>(plan.sheet.height());
  f.cs = g.cs * plan.calibration.factor;
  f.lpi = s.hppi / f.cs;
  f.vppi = plan.engine.vppi;
  f.orientation = s.layout.orientation;
  // Under horizontal lenses the printer's density across the lenses is the file's
  // vertical one.
  f.resolution = turn ? imaging::Resolution{plan.engine.vppi, s.hppi} : imaging::Resolution{s.hppi, plan.engine.vppi};
  if (s.layout.marks) {
    f.border_x = static_cast<int>(mm2pix(marks_border_mm, f.resolution.x_dpi));
    f.border_y = static_cast<int>(mm2pix(marks_border_mm, f.resolution.y_dpi));
  }
  const double lens_width = plan.calibration.width();
  const double lens_height = static_cast<double>(plan.sheet.height());
  const double file_width = (turn ? lens_height : lens_width) + 2.0 * f.border_x;
  const double file_height = (turn ? lens_width : lens_height) + 2.0 * f.border_y;
  detail::check_canvas("print", file_width, file_height,
                       path == PrintPath::InMemory ? max_canvas_pixels : max_banded_pixels);
  f.width = static_cast<int>(file_width);
  f.height = static_cast<int>(file_height);
  place_copies(plan, s, nim, lens_count, along_px, f);
  return plan;
}

Image lens_view(const Image& view, const InterlacePrintSettings& settings) {
  if (turned(settings)) return imaging::resize(view, view.width(), lens_columns(settings), settings.filter);
  return imaging::resize(view, lens_columns(settings), view.height(), settings.filter);
}

Sequence lens_views(int nim, const ViewReader& read_view, const InterlacePrintSettings& settings,
                    imaging::Progress& progress) {
  return reduce_views(nim, settings, progress, [&](int i) { return read_view(i); });
}

Sequence lens_views(const Sequence& views, const InterlacePrintSettings& settings, imaging::Progress& progress) {
  detail::check_views_alike(views);
  return reduce_views(static_cast<int>(views.size()), settings, progress,
                      [&](int i) -> const Image& { return views[static_cast<std::size_t>(i)]; });
}

InterlacedPrint interlace_lens_views(Sequence views, const InterlacePrintSettings& settings,
                                     imaging::Progress& progress, const SlugLabels& labels) {
  detail::require_views(static_cast<int>(views.size()));
  if (!settings.layout.is_single_vertical()) return interlace_in_memory_bands(std::move(views), settings, progress, labels);
  const PrintPlan plan =
      plan_print(settings, static_cast<int>(views.size()), views.front().width(), views.front().height());
  // Taken left to right, the last view is the leftmost column of every cell.
  if (settings.direction == Direction::LR) std::reverse(views.begin(), views.end());

  Interlace inter(plan.engine, static_cast<int>(views.size()), views.front().mode(), plan.nsteps);
  inter.paste_targets(plan.nsteps, 1, 1);
  progress.check();

  progress.stage("Interlacing...");
  inter.interlace(views);
  views = Sequence();
  progress.check();

  progress.stage("Calibrating...");
  inter.calibrate(settings.lpi, settings.hppi);
  InterlacedPrint print;
  static_cast<PrintFigures&>(print) = plan.figures;
  print.image = std::move(inter.im);
  return print;
}

InterlacedPrint interlace_print(const Sequence& views, const InterlacePrintSettings& settings,
                                imaging::Progress& progress, const SlugLabels& labels) {
  detail::require_views(static_cast<int>(views.size()));
  // Refuse an impossible job before the views are reduced.
  plan_print(settings, static_cast<int>(views.size()), views.front().width(), views.front().height());
  return interlace_lens_views(lens_views(views, settings, progress), settings, progress, labels);
}

}  // namespace lenticular
