// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/imageedit/mcoor.h"

#include <QButtonGroup>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <span>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/text_window.h"
#include "lenticular/imageedit/register.h"

namespace tools {

namespace {

using lenticular::PointName;

// Runs the measurement of four points on one image. measure() prepares the thumbnail, opens the
// panel and waits; mouse presses arrive through the event filter, become image positions and end
// in press_actions, which stores the point and refreshes boxes, crosses and the save button. The
// stored points stay unrounded image positions, and each drawing converts them back to the scale
// of its canvas. The current extract is shared state: an overview click sets it, and clicks and
// crosses on the magnified view depend on it.
std::size_t index_of(PointName name) { return static_cast<std::size_t>(name); }

// The scene rectangle has the size of the view, which has no frame or scroll bars, so scene
// coordinates equal viewport pixels and a click maps straight to a picture position. Because the
// rectangle is set explicitly, a cross reaching past the edge cannot enlarge the scene and shift
// the picture. The scene is a child of the canvas and is destroyed with it.
QGraphicsView* image_canvas(const lenticular::ViewerRoom& room) {
  auto* canvas = new QGraphicsView;
  canvas->setScene(new QGraphicsScene(0, 0, room.width, room.height, canvas));
  canvas->setFixedSize(room.width, room.height);
  canvas->setFrameShape(QFrame::NoFrame);
  canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  canvas->setCursor(Qt::CrossCursor);
  canvas->setStyleSheet("background: transparent");
  return canvas;
}

/// A plus sign with arms of 10 pixels and the point's name 20 pixels to the right, each
/// first in white and wider (or offset) so that it shows on any image.
void add_cross(QGraphicsScene* scene, imaging::Point at, const QString& name, const QColor& colour,
               std::vector<QGraphicsItem*>& items) {
  const QPointF c(at.x, at.y);
  // Items with equal Z value stack in the order they were added, so the white line has to come
  // before the coloured one.
  for (const auto& [pen_colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{colour, 1}}) {
    const QPen pen(pen_colour, width);
    items.push_back(scene->addLine(QLineF(c - QPointF(10, 0), c + QPointF(10, 0)), pen));
    items.push_back(scene->addLine(QLineF(c - QPointF(0, 10), c + QPointF(0, 10)), pen));
  }
  for (const auto& [text_colour, offset] :
       {std::pair{QColor(Qt::white), QPointF(-1, 1)}, std::pair{colour, QPointF()}}) {
    auto* text = scene->addSimpleText(name, QFont("Arial", 12));
    text->setBrush(text_colour);
    // setPos places the text's origin, so subtracting the centre of its bounds centres it on the
    // target. With c at (100, 50) and a text centre of (6, 9), the coloured name goes to (114, 41)
    // and the white one to (113, 42).
    text->setPos(c + QPointF(20, 0) + offset - text->boundingRect().center());
    items.push_back(text);
  }
}

}  // namespace

// The scale is computed from the member m_overview, since the parameter has already been moved
// from; m_overview must therefore stay declared before m_overview_scale. The image is held by
// reference only and has to outlive the panel.
Mcoor::Mcoor(app::Data& data, const QString& header, const imaging::Image& im,
             lenticular::Thumbnails overview, std::optional<lenticular::Measurement> refpoints, double PAR)
    : m_data(data),
      m_im(im),
      m_PAR(PAR),
      m_overview(std::move(overview)),
      m_overview_scale(lenticular::viewer_scale(m_overview.geometry, PAR)),
      m_refpoints(std::move(refpoints)),
      m_room(lenticular::measure_room(data.bc->canvas_width(), data.bc->canvas_height())) {
  create_ui(header);
  // Needs the canvases from create_ui; it shows the reference points, if given, before the first
  // click.
  draw_crosses();
}

void Mcoor::create_ui(const QString& header) {
  QFrame* work_frame = m_data.bc->get_frame();
  auto* work_grid = new QGridLayout(work_frame);
  work_grid->setContentsMargins(0, 0, 0, 0);
  work_grid->addWidget(this, 0, 0);
  setObjectName("measurement");
  // The lower bound keeps the fixed size positive on a tiny canvas: 600 gives 550, but 30 gives 1.
  const int height = std::max(1, m_data.bc->canvas_height() - 50);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);

  auto* info = new QWidget;
  info->setFixedSize(200, height);
  auto* column = new QVBoxLayout(info);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(5);
  auto* title = new QLabel(header);
  title->setFont(QFont("Arial", 14));
  title->setWordWrap(true);
  column->addWidget(title);

  auto* points = new QGridLayout;
  points->setHorizontalSpacing(5);
  m_group = new QButtonGroup(this);
  const int box_width = fontMetrics().horizontalAdvance(QString(5, '0')) + 8;
  for (PointName name : lenticular::point_names) {
    const std::size_t i = index_of(name);
    const int r = static_cast<int>(i);
    radios[i] = new QRadioButton(lenticular::point_name_text(name));
    // The button id is the point's enum value, and selected() uses it as an index into
    // point_names, so that array must list the points in enum order.
    m_group->addButton(radios[i], r);
    x_boxes[i] = new QLineEdit;
    y_boxes[i] = new QLineEdit;
    points->addWidget(radios[i], r, 0);
    points->addWidget(new QLabel("x:"), r, 1);
    points->addWidget(x_boxes[i], r, 2);
    points->addWidget(new QLabel("y:"), r, 3);
    points->addWidget(y_boxes[i], r, 4);
    for (QLineEdit* box : {x_boxes[i], y_boxes[i]}) {
      box->setReadOnly(true);
      box->setFixedWidth(box_width);
      box->setStyleSheet("background: white");
      box->setFocusPolicy(Qt::NoFocus);
    }
  }
  // With one button checked from the start, checkedId() does not return -1, which selected() would
  // turn into a huge index.
  radios[0]->setChecked(true);
  column->addLayout(points);

  save_button = new QPushButton("Save and continue");
  save_button->setEnabled(false);
  auto* help = new QPushButton("Help");
  auto* abort = new QPushButton("Abort");
  for (QPushButton* button : {save_button, help, abort}) column->addWidget(button);
  column->addStretch();
  connect(save_button, &QPushButton::clicked, this, [this] { save_and_continue(); });
  connect(help, &QPushButton::clicked, this, [this] { app::disp_text(m_data, register_measure_help()); });
  connect(abort, &QPushButton::clicked, this, [this] { m_data.waits.end(this, app::WaitResult::cancelled); });
  row->addWidget(info, 0, Qt::AlignTop);

  auto* graphics = new QWidget;
  graphics->setFixedSize(std::max(1, m_data.bc->canvas_width() - 250), height);
  auto* images = new QHBoxLayout(graphics);
  images->setContentsMargins(0, 0, 0, 0);
  images->setSpacing(10);
  overview_canvas = image_canvas(m_room);
  overview_canvas->setObjectName("overview");
  magnified_canvas = image_canvas(m_room);
  magnified_canvas->setObjectName("magnified");
  images->addWidget(overview_canvas, 0, Qt::AlignLeft | Qt::AlignTop);
  images->addWidget(magnified_canvas, 0, Qt::AlignLeft | Qt::AlignTop);
  images->addStretch();
  row->addWidget(graphics, 0, Qt::AlignTop);

  overview_canvas->scene()->addPixmap(QPixmap::fromImage(app::to_qimage(m_overview.images.front())));
  QPixmap white(m_overview.geometry.width, m_overview.geometry.height);
  white.fill(Qt::white);
  // Added once and before any cross, so crosses lie above it; later clicks only replace its
  // pixmap.
  m_magnified_image = magnified_canvas->scene()->addPixmap(white);
  // An outline, so that the white view shows before the first click.
  m_magnified_outline =
      magnified_canvas->scene()->addRect(QRectF(white.rect()).adjusted(0, 0, -1, -1), QPen(Qt::gray));
  // A graphics view receives mouse events on its viewport, so the filter goes there and
  // eventFilter compares against the viewports.
  overview_canvas->viewport()->installEventFilter(this);
  magnified_canvas->viewport()->installEventFilter(this);
}

bool Mcoor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (watched == overview_canvas->viewport()) {
    click_actions(overview_canvas->mapToScene(mouse->position().toPoint()));
    return true;
  }
  if (watched == magnified_canvas->viewport()) {
    measure_actions(magnified_canvas->mapToScene(mouse->position().toPoint()));
    return true;
  }
  return false;
}

PointName Mcoor::selected() const {
  return lenticular::point_names[static_cast<std::size_t>(m_group->checkedId())];
}

void Mcoor::click_actions(QPointF at) {
  const lenticular::ThumbnailGeometry& g = m_overview.geometry;
  // The new extract must be in place before press_actions runs, because draw_crosses uses its
  // rectangle and scale to redraw all measured points on the magnified view.
  m_extract = lenticular::magnified_extract(m_im, at.x(), at.y(), g, m_PAR, m_room.width,
                                            m_room.height);
  m_magnified_image->setPixmap(QPixmap::fromImage(app::to_qimage(m_extract->image)));
  m_magnified_outline->setRect(m_magnified_image->boundingRect().adjusted(0, 0, -1, -1));
  const imaging::Point position = lenticular::overview_position(at.x(), at.y(), m_overview_scale);
  // The two searches use different units: reference points are compared with the image position,
  // corners with the raw thumbnail position.
  const PointName name = m_refpoints ? lenticular::nearest_reference(position, *m_refpoints)
                                     : lenticular::nearest_corner(at.x(), at.y(), g.width, g.height);
  // Keeps the selection on this point, so that a following click on the magnified view refines it.
  radios[index_of(name)]->setChecked(true);
  press_actions(name, position);
}

void Mcoor::measure_actions(QPointF at) {
  if (!m_extract) return;
  press_actions(selected(),
                lenticular::magnified_position(at.x(), at.y(), m_extract->rect, m_extract->scale));
}

void Mcoor::press_actions(PointName name, imaging::Point position) {
  const std::size_t i = index_of(name);
  // A repeated click overwrites the point. Points are not unset again, so the save button stays
  // enabled once all four exist.
  m_points[i] = position;
  const lenticular::PixelPoint shown = lenticular::rounded(position);
  x_boxes[i]->setText(QString::number(shown.x));
  y_boxes[i]->setText(QString::number(shown.y));
  draw_crosses();
  save_button->setEnabled(measurement().has_value());
}

void Mcoor::draw_crosses() {
  // Deleting an item also takes it out of its scene, so one list can serve both canvases. It must
  // be emptied afterwards, or the next redraw would delete the same items twice.
  for (QGraphicsItem* item : m_crosses) delete item;
  m_crosses.clear();
  QGraphicsScene* overview = overview_canvas->scene();
  if (m_refpoints)
    for (PointName name : lenticular::point_names) {
      const lenticular::PixelPoint p = (*m_refpoints)[index_of(name)];
      add_cross(overview, lenticular::thumbnail_position({double(p.x), double(p.y)}, m_overview_scale),
                lenticular::point_name_text(name), Qt::black, m_crosses);
    }
  const QColor green("green");
  for (PointName name : lenticular::point_names) {
    const auto& point = m_points[index_of(name)];
    if (!point) continue;
    const QString text = lenticular::point_name_text(name);
    add_cross(overview, lenticular::thumbnail_position(*point, m_overview_scale), text, green, m_crosses);
    if (m_extract)
      add_cross(magnified_canvas->scene(),
                lenticular::extract_position(*point, m_extract->rect, m_extract->scale), text, green,
                m_crosses);
  }
}

std::optional<lenticular::Measurement> Mcoor::measurement() const {
  lenticular::Measurement points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!m_points[i]) return std::nullopt;
    // Rounds as press_actions does for the boxes, so the result matches what the user reads there.
    points[i] = lenticular::rounded(*m_points[i]);
  }
  return points;
}

void Mcoor::save_and_continue() {
  const auto points = measurement();
  if (!points) return;
  try {
    // A rejected measurement leaves the panel open with its points, so they can be corrected by
    // further clicks.
    lenticular::check_measurement(*points);
  } catch (const lenticular::RegisterError& e) {
    m_data.dialogs->error("Error", QString::fromUtf8(e.what()));
    return;
  }
  m_data.waits.end(this, app::WaitResult::submitted);
}

MeasureResult measure(app::Data& data, const QString& fig_header, const imaging::Image& im,
                      const std::optional<lenticular::Measurement>& refpoints, double PAR) {
  // The same calculation as for the panel's m_room, so that the thumbnail fits the canvases.
  const lenticular::ViewerRoom room =
      lenticular::measure_room(data.bc->canvas_width(), data.bc->canvas_height());
  lenticular::Thumbnails overview = app::run_long_work(data, {}, [&](imaging::Progress& progress) {
    return lenticular::get_thumbnails_window(std::span(&im, 1), room.width, room.height, PAR, progress);
  });
  // QPointer turns null if the panel is destroyed during the wait, which the test after it relies
  // on.
  QPointer<Mcoor> panel = new Mcoor(data, fig_header, im, std::move(overview), refpoints, PAR);
  MeasureResult result;
  result.how = data.waits.wait_for(panel);
  if (result.how == app::WaitResult::abandoned || !panel) return {};
  // The points are read before the work area is cleared. The optional holds a value here, because
  // save_and_continue submits only with all four points measured.
  if (result.how == app::WaitResult::submitted) result.points = *panel->measurement();
  app::clear_desktop(data);
  return result;
}

}  // namespace tools
