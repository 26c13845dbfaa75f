// SPDX-License-Identifier: GPL-3.0-or-later
// Mcoor: the panel on which the four registration points of one image are marked. Left,
// an information column (the header, one row per point with its radio button and its x
// and y boxes, "Save and continue", "Help", "Abort"); right, the overview of the image and
// the magnified extract around the last click on it.
//
// A click on the overview magnifies the place clicked, picks the point it belongs to (the
// nearest corner of the thumbnail while the reference is measured, the nearest reference
// point otherwise) and gives that point the click's position; a click on the magnified
// view places the selected point precisely. Measured points show as green crosses, the
// reference points as black ones. The geometry comes from lenticular/imageedit/
// register_points.h; the panel keeps the prepared overview and only swaps the extract.
#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <optional>

#include "app/wait.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/imageedit/register_points.h"

class QButtonGroup;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsView;
class QGraphicsItem;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace app {
struct Data;
}

namespace tools {

class Mcoor : public QFrame {
  Q_OBJECT

 public:
  /// Builds the panel in a new work-area frame for `im`, whose overview thumbnail
  /// (made for the room measure_room gives this work area) is `overview`. `refpoints` is
  /// given for the views of the sequence and absent for the reference image. `PAR` is the
  /// image's pixel aspect ratio.
  Mcoor(app::Data& data, const QString& header, const imaging::Image& im, lenticular::Thumbnails overview,
        std::optional<lenticular::Measurement> refpoints, double PAR);

  /// A click on the overview at thumbnail position `at`.
  void click_actions(QPointF at);
  /// A click on the magnified view at `at`; nothing before the first overview click.
  void measure_actions(QPointF at);
  /// The four points as the boxes show them (whole pixels), once all are measured.
  std::optional<lenticular::Measurement> measurement() const;
  /// The overview thumbnail's size and scales.
  const lenticular::ThumbnailGeometry& overview_geometry() const { return m_overview.geometry; }

  QGraphicsView* overview_canvas = nullptr;
  QGraphicsView* magnified_canvas = nullptr;
  std::array<QRadioButton*, 4> radios{};
  std::array<QLineEdit*, 4> x_boxes{};
  std::array<QLineEdit*, 4> y_boxes{};
  QPushButton* save_button = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_ui(const QString& header);
  void press_actions(lenticular::PointName name, imaging::Point position);
  void draw_crosses();
  void save_and_continue();
  lenticular::PointName selected() const;

  app::Data& m_data;
  const imaging::Image& m_im;
  double m_PAR;
  lenticular::Thumbnails m_overview;
  lenticular::ThumbnailScale m_overview_scale;
  std::optional<lenticular::Measurement> m_refpoints;
  std::array<std::optional<imaging::Point>, 4> m_points;  // unrounded image positions
  std::optional<lenticular::MagnifiedExtract> m_extract;
  lenticular::ViewerRoom m_room;
  QButtonGroup* m_group = nullptr;
  QGraphicsPixmapItem* m_magnified_image = nullptr;
  QGraphicsRectItem* m_magnified_outline = nullptr;
  std::vector<QGraphicsItem*> m_crosses;
};

/// How a measurement panel closed: "Save and continue" (with the points), "Abort", or
/// abandoned because the work area was cleared.
struct MeasureResult {
  app::WaitResult how = app::WaitResult::abandoned;
  lenticular::Measurement points{};
};

/// Prepares the overview off the GUI thread, opens the panel on `im` (pixel aspect ratio
/// `PAR`) with `fig_header` and waits until it closes.
MeasureResult measure(app::Data& data, const QString& fig_header, const imaging::Image& im,
                      const std::optional<lenticular::Measurement>& refpoints, double PAR);

/// The help text of the measurement panel.
std::string register_measure_help();

}  // namespace tools
