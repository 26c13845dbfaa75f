// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/background_canvas.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/data.h"
#include "app/window_geometry.h"

namespace app {

// Keeps a centred background picture and a set of child frames in place over a vertically
// scrolling viewport. Frame positions are derived from the viewport size and the scroll bar's
// value, so a change of size, content or scroll position ends in place_frames(). Where the extent
// may have changed, update_scroll_region() follows, because it measures the frames where they now
// stand. The frames are held by guarded pointers, so one deleted elsewhere simply drops out.
BackgroundCanvas::BackgroundCanvas(Data& data, QWidget* parent) : QAbstractScrollArea(parent), m_data(data) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->setRange(0, 0);
  // paintEvent() fills the whole viewport itself.
  viewport()->setAutoFillBackground(false);
}

int BackgroundCanvas::canvas_width() const { return viewport()->width(); }
int BackgroundCanvas::canvas_height() const { return viewport()->height(); }

// Halves are rounded as in place_frames(), so picture and frames share one centre: a canvas 101
// wide and a picture 50 wide give 50 - 25 = 25.
QRect BackgroundCanvas::background_rect() const {
  QRect rect(QPoint(0, 0), m_background.size());
  rect.moveCenter(QPoint(canvas_width() / 2, canvas_height() / 2));
  // moveCenter rounds toward the top left for even sizes; anchor the centre exactly.
  rect.moveTopLeft(QPoint(canvas_width() / 2 - rect.width() / 2, canvas_height() / 2 - rect.height() / 2));
  return rect;
}

std::vector<QFrame*> BackgroundCanvas::frames() const {
  std::vector<QFrame*> alive;
  for (const auto& frame : m_frames)
    if (frame) alive.push_back(frame);
  return alive;
}

QFrame* BackgroundCanvas::get_frame() {
  auto* frame = new QFrame(viewport());
  frame->setObjectName("frame");
  frame->setCursor(Qt::ArrowCursor);
  // A ridge 5 px wide: 2 px raised, 1 px middle line, 2 px sunken.
  frame->setFrameStyle(QFrame::Box | QFrame::Raised);
  frame->setLineWidth(2);
  frame->setMidLineWidth(1);
  frame->setAutoFillBackground(true);
  // Brings the frame's layout and resize events to eventFilter(); without it the frame would not
  // follow its content.
  frame->installEventFilter(this);
  m_frames.emplace_back(frame);
  m_frame = frame;
  frame->adjustSize();
  frame->show();
  place_frames();
  update_scroll_region();
  return frame;
}

void BackgroundCanvas::remove_frames() {
  // The list is copied and the members cleared first, so frames() is already empty while the waits
  // are being ended.
  const std::vector<QFrame*> doomed = frames();
  m_frames.clear();
  m_frame = nullptr;
  for (QFrame* frame : doomed) {
    m_data.waits.end(frame, WaitResult::abandoned);
    frame->hide();
    frame->removeEventFilter(this);
    // Deleted later: a frame's own button may be clearing the work area.
    frame->deleteLater();
  }
  update_scroll_region();
}

void clear_desktop(Data& data) {
  if (data.bc) data.bc->remove_frames();
}

void BackgroundCanvas::resize_image() {
  const Size size = background_size(canvas_width(), canvas_height(), m_data.background_image_aspect);
  if (m_data.background_image.isNull() || size.width <= 0 || size.height <= 0) {
    m_background = QPixmap();
  } else {
    // Scaled from the full image each time, not from the last pixmap, so repeated resizing does
    // not add blur.
    m_background = QPixmap::fromImage(m_data.background_image.scaled(
        size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  place_frames();
  update_scroll_region();
  viewport()->update();
}

void BackgroundCanvas::place_frames() {
  const int scroll = verticalScrollBar()->value();
  for (QFrame* frame : frames())
    frame->move(canvas_width() / 2 - frame->width() / 2, canvas_height() / 2 - frame->height() / 2 - scroll);
}

QRect BackgroundCanvas::scroll_region() const {
  QRect region = background_rect();
  const int scroll = verticalScrollBar()->value();
  // Frames sit at canvas y minus scroll, so the scroll is added back: y -150 at scroll 100 is
  // canvas y -50.
  for (QFrame* frame : frames()) region |= frame->geometry().translated(0, scroll);
  return region;
}

// For a canvas 600 high and a frame 800 high the region runs from -100 to 700, so the range is
// -100 to 100. Starting at -100 puts the frame's top at viewport y 0. When everything fits, the
// range is 0 to 0.
void BackgroundCanvas::update_scroll_region() {
  const QRect region = scroll_region();
  QScrollBar* bar = verticalScrollBar();
  const int top = std::min(region.top(), 0);
  const int bottom = std::max(region.bottom() + 1, canvas_height());
  // Must be read before setRange() changes the range.
  const bool had_room = bar->maximum() > bar->minimum();
  bar->setPageStep(canvas_height());
  bar->setSingleStep(20);
  bar->setRange(top, bottom - canvas_height());
  // A frame that has just outgrown the work area is shown from its top.
  if (!had_room && bar->maximum() > bar->minimum()) bar->setValue(bar->minimum());
  // The new range may have clamped the scroll value, so the frames are placed again.
  place_frames();
}

void BackgroundCanvas::fit_frames() {
  for (QFrame* frame : frames()) {
    QSize wanted = frame->sizeHint().expandedTo(frame->minimumSizeHint()).expandedTo(frame->minimumSize());
    // Wrapped text needs more lines when the frame ends up narrower than its hint assumed.
    if (frame->hasHeightForWidth())
      wanted.setHeight(std::max(wanted.height(), frame->heightForWidth(wanted.width())));
    if (wanted.isValid() && wanted != frame->size()) frame->resize(wanted);
  }
  place_frames();
  update_scroll_region();
}

bool BackgroundCanvas::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    // The frame's content changed; its layout has already taken the request, so the new
    // size hint holds.
    fit_frames();
  } else if (event->type() == QEvent::Resize) {
    // This only moves frames, so handling a resize here does not cause another.
    place_frames();
    update_scroll_region();
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void BackgroundCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), QColor(m_data.system_bg));
  if (!m_background.isNull())
    painter.drawPixmap(background_rect().translated(0, -verticalScrollBar()->value()).topLeft(),
                       m_background);
}

void BackgroundCanvas::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  resize_image();
}

// The deltas are not needed, since positions come from the bar's value.
void BackgroundCanvas::scrollContentsBy(int, int) {
  place_frames();
  viewport()->update();
}

}  // namespace app
