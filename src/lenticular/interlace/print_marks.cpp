// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the marked file is paper, the print's row pasted in the middle, and the
// parts of the mark rectangles and of the slug line that cross it; the slug is drawn once,
// so a band costs a fill and a copy.
#include "lenticular/interlace/print_marks.h"

#include <algorithm>
#include <set>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "imaging/text/text.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

using imaging::Box;
using imaging::Image;

constexpr std::size_t border_band_bytes = 4u << 20;

int pixels(double mm, double density) { return static_cast<int>(mm2pix(mm, density)); }

/// The slug drawn in `ink` on `paper`, its ink slug_height_mm high (the font made smaller
/// when the line would be higher, or wider than `room`). A file pixel prints 1/x_density
/// inch wide and 1/y_density inch high, so the line is drawn with square pixels and then
/// widened by x_density / y_density: its letters keep their shape on paper.
Image draw_slug(const std::string& text, imaging::Mode mode, imaging::Resolution density, int room,
                imaging::Colour ink, imaging::Colour paper) {
  if (text.empty() || room < 1) return {};
  const double stretch = density.x_dpi / density.y_dpi;
  const int height = std::max(1, pixels(slug_height_mm, density.y_dpi));
  int size = height;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const imaging::Font font("Arial", size);
    const Box box = imaging::text_size(font, text);
    const int ink_height = box.bottom - box.top;
    const int drawn_width = box.right - box.left;
    const int ink_width = static_cast<int>(round_half_even(drawn_width * stretch));
    if (ink_height <= height && ink_width <= room) {
      Image line(std::max(drawn_width, 1), std::max(ink_height, 1), mode, paper);
      imaging::draw_text(line, -box.left, -box.top, text, font, ink);
      if (line.width() == ink_width || ink_width < 1) return line;
      return imaging::resize(line, ink_width, line.height(), imaging::Filter::Bicubic);
    }
    const double shrink = std::min(static_cast<double>(height) / std::max(ink_height, 1),
                                   static_cast<double>(room) / std::max(ink_width, 1));
    const int smaller = static_cast<int>(size * shrink);
    size = std::max(1, smaller < size ? smaller : size - 1);
  }
  return {};
}

}  // namespace

std::string slug_text(const PrintFigures& f, const SlugLabels& labels) {
  const auto rounded = [](double x, int digits) { return format_decimal(round_half_even(x, digits)); };
  std::vector<std::string> parts;
  if (!labels.file_name.empty()) parts.push_back(labels.file_name);
  parts.push_back(rounded(f.lpi, 4) + " lpi");
  parts.push_back(rounded(f.resolution.x_dpi, 4) + " x " + rounded(f.resolution.y_dpi, 4) + " pixels/inch");
  parts.push_back(std::to_string(f.grid.views) + " views");
  parts.push_back(direction_text(f.grid.direction));
  parts.push_back(orientation_text(f.orientation) + " lenses");
  if (!labels.date.empty()) parts.push_back(labels.date);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "  |  ") + part;
  return text;
}

std::vector<Box> crop_marks(const PrintFigures& f) {
  if (f.border_x == 0 && f.border_y == 0) return {};
  const double xd = f.resolution.x_dpi;
  const double yd = f.resolution.y_dpi;
  const int line_x = std::max(1, pixels(crop_mark_width_mm, xd));
  const int line_y = std::max(1, pixels(crop_mark_width_mm, yd));
  const int offset_x = pixels(crop_mark_offset_mm, xd);
  const int offset_y = pixels(crop_mark_offset_mm, yd);
  const int length_x = pixels(crop_mark_length_mm, xd);
  const int length_y = pixels(crop_mark_length_mm, yd);
  const int left = f.border_x;
  const int right = f.width - f.border_x;
  const int top = f.border_y;
  const int bottom = f.height - f.border_y;
  // Copies that touch share an edge and so a mark.
  std::set<int> xs, ys;
  for (const PrintCopy& copy : f.copies) {
    xs.insert({copy.trim.left, copy.trim.right});
    ys.insert({copy.trim.top, copy.trim.bottom});
  }
  std::vector<Box> marks;
  for (const int x : xs) {
    const int x0 = x - line_x / 2;
    marks.push_back({x0, top - offset_y - length_y, x0 + line_x, top - offset_y});
    marks.push_back({x0, bottom + offset_y, x0 + line_x, bottom + offset_y + length_y});
  }
  for (const int y : ys) {
    const int y0 = y - line_y / 2;
    marks.push_back({left - offset_x - length_x, y0, left - offset_x, y0 + line_y});
    marks.push_back({right + offset_x, y0, right + offset_x + length_x, y0 + line_y});
  }
  return marks;
}

MarkedSink::MarkedSink(imaging::RowSink& out, const PrintFigures& figures, imaging::Mode mode,
                       const std::string& slug, imaging::Colour ink, imaging::Colour paper)
    : m_out(out), m_figures(figures), m_mode(mode), m_ink(ink), m_paper(paper), m_marks(crop_marks(figures)) {
  // The slug starts at the print's left edge and sits in the gap between the print and
  // the marks below it; it may run on into the right border up to where marks begin.
  const int offset_y = pixels(crop_mark_offset_mm, figures.resolution.y_dpi);
  const int offset_x = pixels(crop_mark_offset_mm, figures.resolution.x_dpi);
  const int room = figures.width - figures.border_x - offset_x;
  m_slug = draw_slug(slug, mode, figures.resolution, room, ink, paper);
  m_slug_x = figures.border_x;
  m_slug_y = figures.height - figures.border_y + std::max(0, (offset_y - m_slug.height()) / 2);
}

void MarkedSink::emit(const Image* print, int count) {
  Image band(m_figures.width, count, m_mode, m_paper);
  if (print) imaging::paste(band, *print, m_figures.border_x, 0);
  const int top = m_next;
  for (const Box& mark : m_marks)
    if (mark.top < top + count && mark.bottom > top)
      imaging::fill_box(band, {mark.left, mark.top - top, mark.right, mark.bottom - top}, m_ink);
  if (!m_slug.empty() && m_slug_y < top + count && m_slug_y + m_slug.height() > top)
    imaging::paste(band, m_slug, m_slug_x, m_slug_y - top);
  m_out.write(band);
  m_next += count;
}

void MarkedSink::emit_border_until(int end) {
  const std::size_t row_bytes = static_cast<std::size_t>(m_figures.width) * imaging::bands(m_mode);
  const int rows = static_cast<int>(std::max<std::size_t>(1, border_band_bytes / std::max<std::size_t>(row_bytes, 1)));
  while (m_next < end) emit(nullptr, std::min(rows, end - m_next));
}

void MarkedSink::write(const Image& rows) {
  if (rows.empty()) return;
  const int received = std::max(0, m_next - m_figures.border_y);
  if (rows.width() != m_figures.width - 2 * m_figures.border_x || rows.mode() != m_mode ||
      received + rows.height() > m_figures.height - 2 * m_figures.border_y)
    throw imaging::ImageError("Rows of " + std::to_string(rows.width()) + " pixels do not fit the print inside the marks");
  emit_border_until(m_figures.border_y);
  emit(&rows, rows.height());
}

void MarkedSink::finish() {
  // A print cut short must not pass for a finished one with paper where its rows belong.
  emit_border_until(m_figures.border_y);
  if (m_next != m_figures.height - m_figures.border_y)
    throw imaging::ImageError("Only " + std::to_string(m_next - m_figures.border_y) + " of " +
                              std::to_string(m_figures.height - 2 * m_figures.border_y) + " print rows were made");
  emit_border_until(m_figures.height);
  m_out.finish();
}

}  // namespace lenticular
