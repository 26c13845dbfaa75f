// SPDX-License-Identifier: GPL-3.0-or-later
// SeqWithSlider: the viewer that shows a sequence in the work area, one image at a time,
// fitted to the room, with a horizontal slider that picks the image. Sequences with
// non-square pixels are shown with their true shape (PAR, pixel width over height).
//
// Beside the slider, at the right, the view on show is named: "View 3 of 12".
//
// The thumbnails are made once, up front and off the GUI thread (the window keeps
// painting), so moving the slider only swaps prepared pixmaps. Tools draw overlays on
// `canvas` (a graphics scene of the thumbnail size); the image item always stays below
// them. Tools add their own buttons to the viewer's grid layout below the slider (rows 2
// and on). The viewer is the frame itself: it lives until the frame is destroyed (as
// clear_desktop does), so keep a QPointer to it.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <span>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/display/thumbnails.h"

class QGraphicsPixmapItem;
class QGraphicsView;
class QGridLayout;
class QLabel;
class QSlider;

namespace app {

struct Data;

class SeqWithSlider : public QFrame {
  Q_OBJECT

 public:
  /// Makes the thumbnails of the room (room_width, room_height) with progress reports.
  using ThumbnailMaker = std::function<lenticular::Thumbnails(double room_width, double room_height,
                                                              imaging::Progress& progress)>;

  /// Builds the viewer on `seq` in a new frame of the work area and shows image 1.
  /// `xmargin` and `ymargin` reserve room (pixels) for a tool's own widgets.
  SeqWithSlider(Data& data, std::span<const imaging::Image> seq, int xmargin = 0, int ymargin = 0,
                double PAR = 1);
  /// The same with thumbnails made by `make` (a print stretched to equal densities).
  SeqWithSlider(Data& data, const ThumbnailMaker& make, int xmargin = 0, int ymargin = 0, double PAR = 1);

  /// Shows image number `s` (1-based, clamped to the images there are) and moves the
  /// slider there.
  void update_slider(int s);
  /// Appends one image (its thumbnail is made for this viewer's room) and shows it.
  void add_image(const imaging::Image& new_im);
  /// Appends a thumbnail already made for this viewer's room and shows it; `screen_image`
  /// is its to_display_qimage() when made beforehand (off the GUI thread).
  void add_thumbnail(imaging::Image thumbnail, QImage screen_image = {});
  /// Hides the slider and the view number.
  void remove_slider();
  /// The longest the slider may be: the canvas width less the room of the view number.
  int slider_room() const;
  /// The viewer's grid: canvas in row 0, slider in row 1; tools use the rows below.
  QGridLayout* grid() const { return m_grid; }

  // Read by tools; set at construction (thumbnails and tk_seq grow with add_image).
  Data& data;
  int canvas_window_width = 0;  ///< room for the image, pixels
  int canvas_window_height = 0;
  double PAR = 1;
  imaging::Sequence thumbnails;
  double thumbnails_scale = 1;   ///< image pixels per thumbnail pixel, PAR 1
  double thumbnails_scalex = 1;  ///< the same horizontally, PAR ≠ 1
  double thumbnails_scaley = 1;  ///< the same vertically, PAR ≠ 1
  std::vector<QPixmap> tk_seq;
  int canvas_width = 0;  ///< thumbnail size, which is the canvas size
  int canvas_height = 0;
  double center_x = 0;
  double center_y = 0;
  QGraphicsView* canvas = nullptr;
  QSlider* slider = nullptr;
  QLabel* view_number = nullptr;  ///< "View s of n", right of the slider
  QGraphicsPixmapItem* im = nullptr;  ///< the image shown; null before the first display

 private:
  void build(const ThumbnailMaker& make, int xmargin, int ymargin);

  QGridLayout* m_grid = nullptr;
};

}  // namespace app
