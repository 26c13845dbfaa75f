// SPDX-License-Identifier: GPL-3.0-or-later
// Crop marks and the slug: the last stage a print's rows pass on their way to the file.
// It takes the finished print band by band and puts a white border around it holding the
// crop marks (on the extensions of every trim box's edges, outside the print, shared where
// copies share an edge) and one slug line below the print. It never changes a pixel of the
// print itself, so a stage that changes the print's colours (a press profile) comes before
// it and the marks are then drawn in that press's registration colour.
//
// Sizes are the constants of print_layout.h converted with mm2pix at the file's densities.
// Errors: imaging::ImageError when the slug's font cannot be found; whatever the next sink
// throws.
#pragma once

#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/io/row_sink.h"
#include "lenticular/interlace/interlace_print.h"

namespace lenticular {

/// "print.tif  |  40.0 lpi  |  720.0 x 228.6 pixels/inch  |  12 views  |  LR  |  vertical
/// lenses  |  2025-03-14": the file, the realised pitch, both densities, the views, the
/// direction, the lens orientation and the date (an empty label is left out).
std::string slug_text(const PrintFigures& figures, const SlugLabels& labels);

/// The rectangles of the crop marks, in file pixels (right and bottom excluded): vertical
/// lines above and below the print at every trim box's left and right edge, horizontal
/// ones left and right of it at every top and bottom edge; each line centred on its edge
/// (an odd width puts the extra pixel right of it or below it). Empty without marks.
std::vector<imaging::Box> crop_marks(const PrintFigures& figures);

/// Passes the print's rows on as the rows of the marked file (figures.width wide). Rows of
/// the print (figures.width − 2 × border_x wide) come in top to bottom; the border above
/// goes out with the first of them, the border below, with the slug, at finish().
class MarkedSink : public imaging::RowSink {
 public:
  /// `ink` draws the marks and the slug, `paper` fills the border.
  MarkedSink(imaging::RowSink& out, const PrintFigures& figures, imaging::Mode mode, const std::string& slug,
             imaging::Colour ink = imaging::black, imaging::Colour paper = imaging::white);
  void write(const imaging::Image& rows) override;
  void finish() override;

 private:
  /// Sends file rows [m_next, m_next + count) holding `print` (none in the borders).
  void emit(const imaging::Image* print, int count);
  /// Emits the border rows up to file row `end`, a few at a time.
  void emit_border_until(int end);

  imaging::RowSink& m_out;
  PrintFigures m_figures;
  imaging::Mode m_mode;
  imaging::Colour m_ink;
  imaging::Colour m_paper;
  std::vector<imaging::Box> m_marks;
  imaging::Image m_slug;  ///< the slug line drawn on paper
  int m_slug_x = 0;
  int m_slug_y = 0;
  int m_next = 0;  ///< next file row to send
};

}  // namespace lenticular
