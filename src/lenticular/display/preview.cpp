// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/preview.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/resample/nearest_into.h"
#include "imaging/text/text.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

/// "int" of a size: snapped, truncated, at least one pixel.
int whole_size(double x) { return static_cast<int>(std::max<long long>(1, truncate_to_int(snap_whole(x)))); }

/// A box corner in lens pixels, rounded; refused when it does not fit an int.
int corner(double value) {
  const double r = round_half_even(value);
  // The negated comparison also refuses NaN, which fails every comparison. Stopping at half the
  // int range leaves room for preview_click to add 1 to a corner, and for a difference of two
  // corners to fit an int.
  if (!(std::abs(r) <= std::numeric_limits<int>::max() / 2))
    throw PreviewError("The preview region lies too far outside the picture: check the monitor density");
  return static_cast<int>(r);
}

}  // namespace

FormTable preview_table(const std::string& os, bool inch) {
  FormTable table;
  table.fields = picture_size_fields(inch);
  // The key "lpi" is the one preview_settings reads back, as are those of the picture size and the
  // fitting group, so a renamed key has to change in both functions. The lens density has a lower
  // bound of 1 and no upper bound.
  table.fields.push_back({"lpi", "Lens lpi value", std::string(), "float", 1, no_limit});
  table.groups = {fitting_group()};
  table.params = form_params(os, "Preview");
  return table;
}

PreviewSettings preview_settings(const Settings& converted) {
  return {converted.number("pictw"), converted.number("picth"), converted.number("lpi"),
          converted.text("Fitting")};
}

long long preview_lens_columns(double picture_width_mm, double lpi) {
  // Written as a negation so that NaN is refused along with zero and negative values; infinity
  // passes the comparison with 0 and needs isfinite.
  if (!(picture_width_mm > 0 && lpi > 0 && std::isfinite(picture_width_mm) && std::isfinite(lpi)))
    throw PreviewError("The picture width and the lpi value must be above 0");
  long long columns = 0;
  try {
    // mm2pix signals a count it cannot represent with std::out_of_range, which is turned into the
    // PreviewError that callers expect for bad input.
    columns = mm2pix(picture_width_mm, lpi);
  } catch (const std::out_of_range&) {
    throw PreviewError("The picture is too wide for its lpi value: " + format_decimal(picture_width_mm) +
                       " mm at " + format_decimal(lpi) + " lpi");
  }
  // A picture 10 mm wide at 1 lpi is only 0.39 of a lens, which gives no column to sample.
  if (columns < 1)
    throw PreviewError("A picture " + format_decimal(picture_width_mm) + " mm wide at " +
                       format_decimal(lpi) + " lpi has less than one lens");
  return columns;
}

imaging::Image preview_lens_view(const imaging::Image& view, long long columns, imaging::Filter filter) {
  // The cast relies on the precondition: a count below the view's int width fits an int. Only the
  // width changes, since a lens gathers columns and leaves the rows alone.
  return imaging::resize(view, static_cast<int>(columns), view.height(), filter);
}

std::optional<imaging::Sequence> preview_seq_lent(std::span<const imaging::Image> views, long long columns,
                                                  imaging::Filter filter, imaging::Progress& progress) {
  // The first view decides for the whole sequence. A count equal to its width also returns
  // nullopt, and the caller then goes on with the views it already holds.
  if (views.empty() || !reduced_by_lens(views.front().width(), columns)) return std::nullopt;
  progress.stage("Sampling by the lens...");
  imaging::Sequence lens;
  lens.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    // Cancellation is polled before each resize, so a stop takes effect between views and the
    // partly filled sequence is discarded.
    progress.check();
    lens.push_back(preview_lens_view(views[i], columns, filter));
    progress.fraction(static_cast<double>(i + 1) / static_cast<double>(views.size()));
  }
  return lens;
}

std::optional<double> monitor_density(std::span<const Monitor> monitors, int window_x, int window_y) {
  // The probe point lies 10 pixels inside the window's corner, so a window at x = -8 still counts
  // as being on a monitor that starts at 0. The sum is made in long long because adding to an int
  // near its limit would overflow.
  const long long x = static_cast<long long>(window_x) + 10, y = static_cast<long long>(window_y) + 10;
  const Monitor* found = nullptr;
  // There is no early exit: where monitors overlap, the last match in the list wins.
  for (const Monitor& m : monitors)
    if (m.x <= x && x < static_cast<long long>(m.x) + m.width && m.y <= y &&
        y < static_cast<long long>(m.y) + m.height)
      found = &m;
  // An unknown physical width is 0 and would make the division below meaningless. A monitor 1920
  // pixels and 480 mm wide gives 4 pixels per mm.
  if (!found || !(found->width_mm > 0)) return std::nullopt;
  return found->width / found->width_mm;
}

ViewerRoom preview_room(int area_width, int area_height) {
  // An area of 1570 x 880 leaves 755 x 730 for each panel. Nothing is clamped here, so a very
  // small area gives zero or negative room; thumbnail_geometry raises such values to 1.
  return {static_cast<int>(floor_div(area_width, 2)) - 30, area_height - 150};
}

PreviewGeometry preview_geometry(int thumbnail_width, int thumbnail_height, double picture_width,
                                 double density) {
  if (thumbnail_width < 1 || thumbnail_height < 1) throw PreviewError("The thumbnails have no size");
  if (!(picture_width > 0 && std::isfinite(picture_width)))
    throw PreviewError("The picture width must be above 0");
  if (!(density > 0 && std::isfinite(density)))
    throw PreviewError("The monitor density must be above 0 pixels per mm");
  PreviewGeometry g;
  g.thumbnail_width = thumbnail_width;
  g.thumbnail_height = thumbnail_height;
  const double tw = thumbnail_width, th = thumbnail_height;
  g.picture_width = picture_width;
  // The height follows from the thumbnail's aspect, not from a height the user entered. This is
  // why one scale factor serves both axes below.
  g.picture_height = picture_width / (tw / th);
  g.rectangle_width_mm = tw / density;
  g.rectangle_height_mm = th / density;
  // The share of the picture that fits on the panel at true size, expressed in thumbnail pixels.
  // With 800 x 533 thumbnails, 4 pixels per mm and a 300 mm picture, the height is 133.25 /
  // 199.875 * 533 = 355.3. If the panel is physically larger than the picture, the rectangle
  // exceeds the thumbnail and the extract gets black borders.
  g.rectangle_width = g.rectangle_width_mm / g.picture_width * tw;
  g.rectangle_height = g.rectangle_height_mm / g.picture_height * th;
  g.scale_factor = g.picture_width / g.rectangle_width_mm;
  // The factors cancel to the thumbnail's own size, but floating-point division can land just
  // below it. whole_size snaps first, so 799.9999999999 becomes 800 and not 799.
  g.extract_width = whole_size(g.scale_factor * g.rectangle_width);
  g.extract_height = whole_size(g.scale_factor * g.rectangle_height);
  return g;
}

PreviewMapping preview_mapping(const ThumbnailGeometry& thumbnails, double PAR, int view_width,
                               int view_height, int lens_width, int lens_height) {
  // The divisions are made in double because the ratio is seldom whole: 2000 view pixels over 472
  // lens columns is about 4.24. When the views are used unreduced, both ratios are 1. The lens
  // sizes must not be 0.
  return {viewer_scale(thumbnails, PAR), static_cast<double>(view_width) / lens_width,
          static_cast<double>(view_height) / lens_height};
}

PreviewClick preview_click(const PreviewGeometry& geometry, const PreviewMapping& mapping, double cx,
                           double cy) {
  // Both edges are inclusive, so a click at cx equal to the thumbnail's width is accepted. The
  // negated form refuses NaN too.
  if (!(cx >= 0 && cx <= geometry.thumbnail_width && cy >= 0 && cy <= geometry.thumbnail_height))
    throw PreviewError("The point (" + format_decimal(cx) + ", " + format_decimal(cy) + ") is not on the " +
                       std::to_string(geometry.thumbnail_width) + " x " +
                       std::to_string(geometry.thumbnail_height) + " thumbnail");
  PreviewClick click;
  const double half_w = geometry.rectangle_width / 2, half_h = geometry.rectangle_height / 2;
  // The rectangle is not shifted back onto the thumbnail: it stays centred on the click and may
  // hang over an edge.
  click.rectangle = {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
  // Multiplying by the scale goes from thumbnail to view pixels, and dividing by f goes on to lens
  // pixels. With scale 2.5 and f 4 the factor is 0.625, so a rectangle from 133.33 to 666.67
  // becomes the box 83 to 417.
  const double kx = mapping.scale.x / mapping.fx, ky = mapping.scale.y / mapping.fy;
  imaging::Box& box = click.crop_box;
  // Each corner is rounded by itself, so the box's width can differ by a pixel from one click to
  // the next although the rectangle keeps its size.
  box = {corner(click.rectangle.left * kx), corner(click.rectangle.top * ky),
         corner(click.rectangle.right * kx), corner(click.rectangle.bottom * ky)};
  // A region narrower than half a lens pixel still shows the pixel under the point.
  box.right = std::max(box.right, box.left + 1);
  box.bottom = std::max(box.bottom, box.top + 1);
  return click;
}

namespace {

// Used for the single extract and for the whole sequence, so both give the same pixels for the
// same click.
void extract_into(const imaging::Image& lens_view, const PreviewClick& click, const PreviewGeometry& geometry,
                  imaging::Image& extract) {
  // Black, and opaque for views with alpha, so the picture's edge shows on any panel.
  imaging::resize_box_nearest_into(lens_view, click.crop_box, geometry.extract_width, geometry.extract_height,
                                   extract, imaging::black);
}

/// The thumbnail's pixels in `marked`, grey ones as RGB.
void copy_as_colour(const imaging::Image& thumbnail, imaging::Image& marked) {
  // A grey image cannot hold the green outline, so it is widened to three channels; other modes
  // are kept.
  const bool grey = thumbnail.mode() == imaging::Mode::L;
  const imaging::Mode mode = grey ? imaging::Mode::RGB : thumbnail.mode();
  // A buffer of the right size and mode is reused. A new one may start uninitialised because every
  // pixel is overwritten below.
  if (marked.width() != thumbnail.width() || marked.height() != thumbnail.height() || marked.mode() != mode)
    marked = imaging::Image::uninitialized(thumbnail.width(), thumbnail.height(), mode);
  if (!grey) {
    // One block copy is enough because size and mode were made equal above.
    std::memcpy(marked.data(), thumbnail.data(), thumbnail.byte_size());
    return;
  }
  for (int y = 0; y < thumbnail.height(); ++y) {
    const std::uint8_t* in = thumbnail.row(y);
    std::uint8_t* out = marked.row(y);
    for (int x = 0; x < thumbnail.width(); ++x, out += 3) out[0] = out[1] = out[2] = in[x];
  }
}

}  // namespace

imaging::Image preview_extract(const imaging::Image& lens_view, const PreviewClick& click,
                               const PreviewGeometry& geometry) {
  imaging::Image extract;
  extract_into(lens_view, click, geometry, extract);
  return extract;
}

imaging::Image thumbnail_with_rectangle(const imaging::Image& thumbnail, const RectD& rectangle) {
  imaging::Image marked;
  thumbnail_with_rectangle_into(thumbnail, rectangle, marked);
  return marked;
}

void thumbnail_with_rectangle_into(const imaging::Image& thumbnail, const RectD& rectangle, imaging::Image& marked) {
  copy_as_colour(thumbnail, marked);
  // Corners far outside the thumbnail are held just outside it, so the sides stay put.
  const double limit = static_cast<double>(std::max(thumbnail.width(), thumbnail.height())) + 4;
  // The clamp comes before the cast so that a huge coordinate cannot overflow the int. The limit
  // lies 4 pixels beyond the longer side, more than the line's 2: on an 800 pixel wide thumbnail a
  // right side at 5000 moves to 804, and its line at 802 and 803 stays out of sight.
  auto at = [limit](double v) { return static_cast<int>(round_half_even(std::clamp(v, -limit, limit))); };
  const int left = at(rectangle.left), top = at(rectangle.top), right = at(rectangle.right),
            bottom = at(rectangle.bottom);
  constexpr imaging::Colour green{0, 128, 0, 255};
  constexpr int line = 2;
  // The min and max keep each strip inside a box thinner than the line. For rows 20 to 40, bottom
  // excluded, the horizontal strips cover rows 20, 21 and 38, 39.
  imaging::fill_box(marked, {left, top, right, std::min(top + line, bottom)}, green);
  imaging::fill_box(marked, {left, std::max(bottom - line, top), right, bottom}, green);
  imaging::fill_box(marked, {left, top, std::min(left + line, right), bottom}, green);
  imaging::fill_box(marked, {std::max(right - line, left), top, right, bottom}, green);
}

PreviewImages prepare_preview(std::span<const imaging::Image> thumbnails,
                              std::span<const imaging::Image> lens_views, const PreviewClick& click,
                              const PreviewGeometry& geometry) {
  PreviewImages images;
  prepare_preview_into(thumbnails, lens_views, click, geometry, images);
  return images;
}

void prepare_preview_into(std::span<const imaging::Image> thumbnails, std::span<const imaging::Image> lens_views,
                          const PreviewClick& click, const PreviewGeometry& geometry, PreviewImages& images) {
  // Checked before anything is resized, so a mismatch leaves the images of the previous click as
  // they were.
  if (thumbnails.size() != lens_views.size())
    throw PreviewError("The preview has " + std::to_string(thumbnails.size()) + " thumbnails for " +
                       std::to_string(lens_views.size()) + " views");
  // Both sequences get their final length before the parallel loop, because the tasks write to
  // elements by index and the storage must not move meanwhile.
  images.thumbnails_with_rectangle.resize(thumbnails.size());
  images.cropped_images.resize(thumbnails.size());
  // One view per task: each is small, and the views are independent.
  imaging::parallel_for(
      0, static_cast<std::ptrdiff_t>(thumbnails.size()), [&](std::ptrdiff_t b, std::ptrdiff_t e) {
        for (auto k = b; k < e; ++k) {
          const auto i = static_cast<std::size_t>(k);
          // A task writes only the two images of its own index; the click and the geometry are
          // shared but only read.
          thumbnail_with_rectangle_into(thumbnails[i], click.rectangle, images.thumbnails_with_rectangle[i]);
          extract_into(lens_views[i], click, geometry, images.cropped_images[i]);
        }
      });
}

imaging::Image preview_hint(int width, int height) {
  // The size is raised to 1 x 1 because preview_room can yield zero or less for a small work area.
  imaging::Image hint(std::max(width, 1), std::max(height, 1), imaging::Mode::RGB, imaging::white);
  const imaging::Font font("Arial", 15);
  // The second line sits one line height below the first: the height of a capital and a gap.
  const int line_height = imaging::text_size(font, "A").bottom + 4;
  imaging::draw_text(hint, 10, 10, "Click on image on the left to display a preview", font, imaging::black);
  imaging::draw_text(hint, 10, 10 + line_height, "in this window.", font, imaging::black);
  return hint;
}

}  // namespace lenticular
