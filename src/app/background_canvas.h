// SPDX-License-Identifier: GPL-3.0-or-later
// BackgroundCanvas: the work area of the main window. Tools place their forms, panels and
// images in frames that it centres; the plain background image stays centred behind them.
//
// Coordinates: the canvas is the viewport; canvas y runs from the top of the viewport at
// scroll position 0. The scroll region is the bounding box of the background and every
// frame, so a frame taller than the work area can be scrolled with the vertical scroll bar.
// Frames follow their content's size. clear_desktop() removes every frame.
#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <vector>

namespace app {

struct Data;

class BackgroundCanvas : public QAbstractScrollArea {
  Q_OBJECT

 public:
  BackgroundCanvas(Data& data, QWidget* parent);

  /// A new empty frame (ridge border 5 px, arrow cursor) centred in the work area; it
  /// becomes frame(). Put a layout and widgets in it; the frame takes its content's size
  /// and stays centred. Earlier frames stay until clear_desktop().
  QFrame* get_frame();
  /// The frame most recently made by get_frame(); null before the first one and after
  /// clear_desktop().
  QFrame* frame() const { return m_frame; }
  /// Every frame now in the work area, oldest first.
  std::vector<QFrame*> frames() const;

  /// Width and height of the canvas (the area the frames are centred in).
  int canvas_width() const;
  int canvas_height() const;
  /// Bounding box of the background and all frames, in canvas coordinates.
  QRect scroll_region() const;
  /// Where the background image is drawn, in canvas coordinates.
  QRect background_rect() const;

  /// Keeps the background and every frame centred after the canvas changed size.
  void resize_image();
  /// Removes every frame, ending the waits on them as abandoned.
  void remove_frames();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place_frames();
  void update_scroll_region();
  void fit_frames();

  Data& m_data;
  QPixmap m_background;
  std::vector<QPointer<QFrame>> m_frames;
  QPointer<QFrame> m_frame;
};

/// Empties the work area: every frame placed by a tool disappears (and a tool waiting for
/// one is abandoned); the background stays. Nothing happens when there is no frame.
void clear_desktop(Data& data);

}  // namespace app
