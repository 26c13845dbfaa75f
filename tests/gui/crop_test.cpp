// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Crop", driven with the mouse and keys on the viewer's canvas.
#include "lenticular/imageedit/crop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QSlider>
#include <QTest>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/imported_views.h"
#include "gui/support/session.h"
#include "support/test_images.h"
#include "tools/imageedit/rectangle.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::TempSession;

imaging::Sequence views_to_crop() {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) {
    imaging::Image view = test_support::busy_image(200, 150, imaging::Mode::RGB);
    view.at(0, 0, 0) = static_cast<std::uint8_t>(k);  // three different views
    views.push_back(std::move(view));
  }
  return views;
}

struct CropPanel {
  explicit CropPanel(QWidget* frame)
      : viewer(qobject_cast<app::SeqWithSlider*>(frame)),
        canvas(viewer->canvas->viewport()),
        rectangle(viewer->canvas->findChild<tools::Rectangle*>()) {
    testing_support::settle();  // laid out, so that clicks find their widgets
  }

  QRectF shown() const { return rectangle->rect_item() ? rectangle->rect_item()->rect() : QRectF(); }
  QString aspect() const { return rectangle->aspect_item()->text(); }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  }
  void double_click(QPoint at) {
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
    testing_support::settle();  // the confirmation is handled after the event
  }

  app::SeqWithSlider* viewer;
  QWidget* canvas;
  tools::Rectangle* rectangle;
};

TEST(CropTool, RectangleDrawnEditedAndConfirmedCropsEveryView) {
  TempSession s;
  const imaging::Sequence views = views_to_crop();
  testing_support::import_views(s, fs::path(s.dir.path().toStdString()) / "shoot", views);
  app::Data& data = s.data();
  lenticular::CropSettings confirmed;
  act(data, [&](QWidget* frame) {
    CropPanel panel(frame);
    ASSERT_NE(panel.rectangle, nullptr);
    EXPECT_EQ(panel.viewer->slider->maximum(), 3);
    QTest::keyClick(panel.viewer->canvas, Qt::Key_Return);  // nothing to confirm yet
    testing_support::settle();
    EXPECT_TRUE(data.waits.waiting(frame));
    EXPECT_TRUE(s.dialogs().shown.size() == 1u);  // only the import's file dialog

    // Drawn from bottom-right to top-left: the rectangle follows the pointer.
    QTest::mousePress(panel.canvas, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(panel.canvas, QPoint(250, 220));
    EXPECT_EQ(panel.shown(), QRectF(250, 220, 150, 80));
    QTest::mouseMove(panel.canvas, QPoint(100, 100));
    QTest::mouseRelease(panel.canvas, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(panel.shown(), QRectF(100, 100, 300, 200));
    EXPECT_EQ(panel.aspect(), "Aspect ratio: 1.5");
    EXPECT_EQ(panel.rectangle->rect_item()->data(0).toString(), "rectangle");

    // The slider still picks the view, and the rectangle stays over it.
    panel.viewer->slider->setValue(2);
    EXPECT_EQ(panel.viewer->slider->value(), 2);
    EXPECT_GT(panel.rectangle->rect_item()->zValue(), panel.viewer->im->zValue());

    panel.drag({95, 200}, {60, 180});  // 5 px left of the left edge: the left edge
    EXPECT_EQ(panel.shown(), QRectF(60, 100, 340, 200));
    panel.drag({395, 305}, {420, 330});  // near the bottom-right corner: the right edge only
    EXPECT_EQ(panel.shown(), QRectF(60, 100, 360, 200));
    panel.drag({200, 200}, {230, 190});  // inside: the whole rectangle
    EXPECT_EQ(panel.shown(), QRectF(90, 90, 360, 200));
    EXPECT_EQ(panel.aspect(), "Aspect ratio: 1.8");
    panel.drag({600, 600}, {10, 10});  // far from it: nothing
    EXPECT_EQ(panel.shown(), QRectF(90, 90, 360, 200));

    confirmed.coords = {90, 90, 450, 290};
    confirmed.scale = lenticular::ThumbnailScale::uniform(panel.viewer->thumbnails_scale);
    panel.double_click({200, 200});
  });
  app::run_tool(data, "Crop");

  const imaging::Sequence want = lenticular::crop_sequence(views, lenticular::crop_box(confirmed));
  ASSERT_EQ(data.active_seq.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(data.active_seq[i], want[i]) << i;
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Cropped"}));
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_TRUE(data.root->windowTitle().startsWith("Korvane 10*"));
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Crop tool launched\n"), std::string::npos);

  // Return confirms as well, also after a click on the slider; "Undo" then gives back the
  // views before this crop.
  const imaging::Sequence first_crop = imaging::copy_sequence(data.active_seq);
  act(data, [&](QWidget* frame) {
    CropPanel panel(frame);
    panel.drag({10, 10}, {110, 60});
    QTest::mouseClick(panel.viewer->slider, Qt::LeftButton, {},
                      QPoint(5, panel.viewer->slider->height() / 2));
    EXPECT_EQ(panel.viewer->slider->value(), 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && frame->isAncestorOf(focus))
        << (focus ? focus->metaObject()->className() : "no focus");
    QTest::keyClick(focus, Qt::Key_Return);
    testing_support::settle();
  });
  app::run_tool(data, "Crop");  // nothing asked: the first crop is in the history
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Cropped", "Cropped"}));
  EXPECT_LT(data.active_seq.front().width(), first_crop.front().width());

  // The keyboard is left on the cropped views, not on "Undo": the keys a user goes on
  // pressing browse the views and undo nothing.
  testing_support::settle();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data));
  EXPECT_NE(focus, data.ubutton);
  EXPECT_TRUE(qobject_cast<QSlider*>(focus)) << focus->metaObject()->className();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(focus, key);
  testing_support::settle();
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Cropped", "Cropped"}));

  app::run_tool(data, "Undo");
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Cropped"}));
  EXPECT_EQ(data.active_seq, first_crop);
}

TEST(CropTool, RefusedRectanglesAndCancelKeepTheSequence) {
  TempSession s;
  const imaging::Sequence views = views_to_crop();
  testing_support::import_views(s, fs::path(s.dir.path().toStdString()) / "shoot", views);
  app::Data& data = s.data();
  act(data, [&](QWidget* frame) {
    CropPanel panel(frame);
    // A double click before any drag confirms a rectangle of no size: refused, and a new
    // rectangle can be drawn.
    panel.double_click({50, 50});
    ASSERT_EQ(s.dialogs().shown.size(), 2u);
    EXPECT_EQ(s.dialogs().shown[1].title, "Error");
    EXPECT_TRUE(s.dialogs().shown[1].text.contains("no width or no height"))
        << s.dialogs().shown[1].text.toStdString();
    EXPECT_EQ(panel.rectangle->rect_item(), nullptr);
    EXPECT_TRUE(data.waits.waiting(frame));

    // A rectangle moved off the views is refused and stays to be moved back.
    panel.drag({20, 20}, {120, 80});
    const int off = panel.viewer->canvas_width;
    panel.drag({70, 50}, {70 + off, 50});
    panel.double_click({70 + off, 50});
    ASSERT_EQ(s.dialogs().shown.size(), 3u);
    EXPECT_TRUE(s.dialogs().shown[2].text.contains("lies outside"))
        << s.dialogs().shown[2].text.toStdString();
    EXPECT_EQ(panel.shown(), QRectF(20 + off, 20, 100, 60));
    EXPECT_TRUE(data.waits.waiting(frame));

    button(frame, "Cancel")->click();
  });
  app::run_tool(data, "Crop");
  EXPECT_EQ(data.active_seq, views);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_FALSE(data.history.unsaved());
  // The active sequence is shown again, and has the keyboard ("Reset" does not).
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data));
  testing_support::settle();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(data.bc->isAncestorOf(focus)) << focus->metaObject()->className();
}

}  // namespace
