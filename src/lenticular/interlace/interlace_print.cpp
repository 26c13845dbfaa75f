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

int lens_columns(const InterlacePrintSettings& settings) {
  const double cells = detail::frame_cells(settings.pictw, settings.lpi);
  if (cells > max_canvas_side)
    throw SettingError("{pictw} " + format_decimal(settings.pictw) + " mm at " + format_decimal(settings.lpi) +
                       " lpi is " + format_decimal(cells) + " lenses, more than the largest canvas (" +
                       std::to_string(max_canvas_side) + " pixels a side)");
  return static_cast<int>(cells);
}

PrintPlan plan_print(const InterlacePrintSettings& settings, int nim, int view_height, PrintPath path) {
  detail::require_views(nim);
  detail::require_positive(settings.picth, "picth");
  if (view_height < 1) throw imaging::ImageError("The views have no pixel rows");
  PrintPlan plan;
  plan.engine = {settings.hppi, print_vppi(view_height, settings.picth), settings.lpi, settings.pictw,
                 settings.picth, settings.marginh, settings.tpos};
  plan.nsteps = target_nsteps(settings.hppi, settings.lpi);
  plan.geometry = canvas_geometry(plan.engine, nim, plan.nsteps,
                                  path == PrintPath::InMemory ? max_canvas_pixels : max_banded_pixels);
  const CanvasGeometry& g = plan.geometry;
  PrintFigures& f = plan.figures;
  f.cpw = g.cpw;
  f.cell_pixels = g.cs;
  f.frame_ncells = g.frame_ncells;
  f.nsteps = plan.nsteps;
  f.canvas_width = g.canvas_width();
  f.canvas_height = g.canvas_heightp;
  // The calibration that Interlace::calibrate will make, sized without resampling.
  const CalibrationSize calibration = calibration_size(f.canvas_width, settings.lpi * g.cs, settings.hppi);
  f.width = calibration.width();
  f.height = g.canvas_heightp;
  f.cs = g.cs * calibration.factor;
  f.lpi = settings.hppi / f.cs;
  f.vppi = plan.engine.vppi;
  f.resolution = {settings.hppi, plan.engine.vppi};
  return plan;
}

Image lens_view(const Image& view, const InterlacePrintSettings& settings) {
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
                                     imaging::Progress& progress) {
  detail::require_views(static_cast<int>(views.size()));
  const PrintPlan plan = plan_print(settings, static_cast<int>(views.size()), views.front().height());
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
                                imaging::Progress& progress) {
  detail::require_views(static_cast<int>(views.size()));
  // Refuse an impossible job before the views are reduced.
  plan_print(settings, static_cast<int>(views.size()), views.front().height());
  return interlace_lens_views(lens_views(views, settings, progress), settings, progress);
}

}  // namespace lenticular
