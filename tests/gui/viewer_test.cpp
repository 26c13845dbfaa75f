// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence viewer, the single-image display and the pattern panel.
#include <gtest/gtest.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <span>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "app/showsave_pattern.h"
#include "gui/support/form_driving.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"

namespace {

using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

// Checks how images reach the work area: show_graphics puts a sequence viewer in a frame, and
// showsave_pattern opens a panel and waits until it is closed. Because that call blocks, each test
// queues its clicks with act, and its file dialog answers, before making it. The results are then
// read from the frames, the recorded dialogs and the saved file. The test views are plain greys of
// level 20 * i, so a pixel tells which view is shown; the level fits a byte up to i = 12.
imaging::Sequence grey_views(int count, int width, int height) {
  imaging::Sequence views;
  for (int i = 0; i < count; ++i)
    views.emplace_back(width, height, imaging::Mode::L,
                       imaging::Colour{static_cast<std::uint8_t>(20 * i), 0, 0, 0});
  return views;
}

TEST(Viewer, SequenceArrivesWithAGrowingSlider) {
  TempSession s;
  app::Data& data = s.data();
  const imaging::Sequence views = grey_views(5, 400, 300);
  app::SeqWithSlider* viewer = app::show_graphics(data, views);
  ASSERT_NE(viewer, nullptr);
  // The expected sizes are worked out from the canvas of this session, so the test does not depend
  // on the screen it runs on.
  const lenticular::ViewerRoom room =
      lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height());
  EXPECT_EQ(viewer->canvas_window_width, room.width);
  const lenticular::ThumbnailGeometry expected =
      lenticular::thumbnail_geometry(400, 300, room.width, room.height);
  EXPECT_EQ(viewer->canvas_width, expected.width);
  EXPECT_EQ(viewer->canvas_height, expected.height);
  EXPECT_EQ(viewer->canvas->size(), QSize(expected.width, expected.height));
  EXPECT_EQ(viewer->tk_seq.size(), 5u);
  EXPECT_EQ(viewer->slider->maximum(), 5);
  EXPECT_EQ(viewer->slider->value(), 5);
  // The slider takes the canvas width but for the view number at its right.
  EXPECT_EQ(viewer->slider->width(), viewer->slider_room());
  EXPECT_EQ(viewer->view_number->text(), "View 5 of 5");
  // The slider and the view number share one row, which must not be wider than the image above it.
  EXPECT_LE(viewer->slider->width() + viewer->view_number->sizeHint().width(), viewer->canvas_width);

  viewer->slider->setValue(2);  // the slider swaps the prepared image
  EXPECT_EQ(viewer->view_number->text(), "View 2 of 5");
  // Slider values count from 1 and the views from 0: value 2 shows view 1, whose grey is 20 * 1 =
  // 20.
  EXPECT_EQ(viewer->im->pixmap().toImage().pixelColor(10, 10).red(), 20);
  auto* overlay = viewer->canvas->scene()->addRect(0, 0, 10, 10);
  viewer->update_slider(4);
  // Changing the view must leave the image below whatever else is drawn on the scene, or the new
  // picture would hide it.
  EXPECT_LT(viewer->im->zValue(), overlay->zValue());
  EXPECT_GT(viewer->geometry().bottom(), viewer->canvas->geometry().bottom());
  EXPECT_GE(viewer->slider->geometry().top(), viewer->canvas->geometry().bottom() + 10)
      << "slider under the image";
}

// A new display replaces the earlier ones, so they do not pile up; a pattern panel the
// tool waits on stays under it.
TEST(Viewer, NewDisplayReplacesEarlierOnesButNotAWaitingPanel) {
  TempSession s;
  app::Data& data = s.data();
  const imaging::Sequence views = grey_views(3, 40, 30);
  app::show_graphics(data, views);
  // A span of one image takes the same path as a sequence, and its display also replaces the one
  // before.
  app::show_graphics(data, std::span(views).first(1));
  ASSERT_EQ(data.bc->frames().size(), 1u);

  bool panel_kept = false;
  // Runs while showsave_pattern waits on its panel. The two displays leave two frames, the panel
  // and the later display. The result is kept in a flag for after the call, and the click on
  // "Cancel" lets the call return.
  act(data, [&](QWidget* panel) {
    app::show_graphics(data, views);
    app::show_graphics(data, views);
    panel_kept = data.waits.waiting(panel) && data.bc->frames().size() == 2u;
    button(panel, "Cancel")->click();
  });
  app::showsave_pattern(data, views.front(), "pattern");
  EXPECT_TRUE(panel_kept);
}

// The viewer's pixmaps are made from screen-format images prepared off the GUI thread:
// they must show what the images hold, alpha premultiplied.
TEST(Viewer, ScreenImagesShowTheSamePixels) {
  for (const imaging::Mode mode : {imaging::Mode::L, imaging::Mode::RGB, imaging::Mode::RGBA}) {
    imaging::Image image(3, 2, mode);
    // The values wrap at 256, and in RGBA the first pixel gets alpha 40 * 3 + 7 = 127, so a partly
    // transparent pixel is covered.
    for (std::size_t i = 0; i < image.byte_size(); ++i)
      image.data()[i] = static_cast<std::uint8_t>(40 * i + 7);
    const QImage screen = app::to_display_qimage(image);
    // Converting the reference to the screen image's own format makes the comparison one of pixels
    // and not of formats.
    const QImage reference = app::to_qimage(image).convertToFormat(screen.format());
    EXPECT_EQ(screen, reference) << imaging::mode_name(mode);
  }
}

TEST(Viewer, PixelAspectOfThePicture) {
  TempSession s;
  app::Data& data = s.data();
  // Must be set before show_graphics, which works out the thumbnail size from it.
  data.picture.PAR = lenticular::PixelAspect::decimal(2);
  const imaging::Sequence views = grey_views(2, 400, 300);
  app::SeqWithSlider* viewer = app::show_graphics(data, views);
  const lenticular::ThumbnailGeometry expected =
      lenticular::thumbnail_geometry(400, 300, viewer->canvas_window_width, viewer->canvas_window_height, 2);
  EXPECT_EQ(viewer->canvas_width, expected.width);
  EXPECT_EQ(viewer->canvas_height, expected.height);
  EXPECT_DOUBLE_EQ(viewer->thumbnails_scalex, expected.scale_x);
  EXPECT_DOUBLE_EQ(viewer->thumbnails_scaley, expected.scale_y);
}

TEST(Viewer, SingleImageAtEqualDensitiesAndEmptyList) {
  TempSession s;
  app::Data& data = s.data();
  EXPECT_EQ(app::show_graphics(data, imaging::Sequence{}), nullptr);
  EXPECT_TRUE(data.bc->frames().empty());

  // 200 / 600 and 100 / 300 are both a third of an inch, so the print is square although its pixel
  // counts are not.
  data.hppi = 600;
  data.vppi = 300;
  const imaging::Sequence print = grey_views(1, 200, 100);  // shown as 100 × 100
  app::SeqWithSlider* viewer = app::show_graphics(data, print);
  EXPECT_EQ(viewer->canvas_width, viewer->canvas_height);
  EXPECT_FALSE(viewer->slider->isVisible());
}

TEST(Viewer, PatternSavedWithItsDensities) {
  TempSession s;
  app::Data& data = s.data();
  // Gives the work area something to return to once the panel is closed; the last check looks for
  // these three views.
  data.active_seq = grey_views(3, 40, 30);
  data.hppi = 720;
  data.vppi = 360;
  const std::filesystem::path file = std::filesystem::path(s.dir.path().toStdString()) / "print.png";
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  const imaging::Image pattern(72, 36, imaging::Mode::RGB, imaging::white);
  act(data, [](QWidget* frame) {
    // In a lambda ASSERT_NE returns from the lambda only, so the test itself would go on.
    ASSERT_NE(frame, nullptr);
    button(frame, "Cancel");
    button(frame, "Save interlace")->click();
  });
  app::showsave_pattern(data, pattern, "interlace");
  EXPECT_EQ(s.dialogs().last_file_request.title, "Save interlace");
  EXPECT_EQ(s.dialogs().last_file_request.defaultextension, ".png");
  // One dialog asks for the file and the next reports the result.
  ASSERT_EQ(s.dialogs().shown.size(), 2u);
  EXPECT_EQ(s.dialogs().shown[1].title, "Save");
  // The interlace tool's image is the print, not a pattern.
  EXPECT_EQ(s.dialogs().shown[1].text.toStdString(), "Print saved as " + file.filename().string());
  const imaging::ImageFile saved = imaging::read_image(file);
  EXPECT_EQ(saved.image, pattern);
  ASSERT_TRUE(saved.resolution);
  // PNG stores whole pixels per metre: 720 dpi is 28346.46, kept as 28346, which reads back as
  // about 719.99. An exact comparison would fail.
  EXPECT_NEAR(saved.resolution->x_dpi, 720, 0.1);
  EXPECT_NEAR(saved.resolution->y_dpi, 360, 0.1);
  EXPECT_EQ(data.paths["out"], file.parent_path().string());
  // The panel is gone and the active sequence is shown again.
  ASSERT_EQ(data.bc->frames().size(), 1u);
  EXPECT_EQ(data.bc->frames()[0]->findChild<app::SeqWithSlider*>()->tk_seq.size(), 3u);
}

TEST(Viewer, PatternWithoutDensitiesAndCancelledDialog) {
  TempSession s;
  app::Data& data = s.data();
  const std::filesystem::path file = std::filesystem::path(s.dir.path().toStdString()) / "pattern.png";
  const imaging::Image pattern(20, 10, imaging::Mode::L, imaging::black);

  s.dialogs().answer_path("");  // cancelled: the panel closes as with "Cancel"
  act(data, [](QWidget* frame) { button(frame, "Save pattern")->click(); });
  app::showsave_pattern(data, pattern, "pattern");
  EXPECT_TRUE(data.bc->frames().empty());
  // A single recorded dialog means that nothing was reported as saved after the cancel.
  EXPECT_TRUE(s.dialogs().shown.size() == 1u && s.dialogs().shown[0].kind == "save_file");

  // A file that cannot be written keeps the panel, so the pattern can go elsewhere.
  s.dialogs().answer_path(QString::fromStdString((file.parent_path() / "missing" / "x.png").string()));
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  act(data, [](QWidget* frame) { button(frame, "Save pattern")->click(); });
  // Two clicks serve one call: the first gets the path in the folder that does not exist, the
  // panel goes on waiting, and the second click gets the path that works.
  act(data, [](QWidget* frame) { button(frame, "Save pattern")->click(); });
  app::showsave_pattern(data, pattern, "pattern");
  const imaging::ImageFile saved = imaging::read_image(file);
  // This test sets neither hppi nor vppi, so the file must carry no density rather than a made-up
  // one.
  EXPECT_FALSE(saved.resolution);
  EXPECT_EQ(s.dialogs().shown.back().text, "Pattern saved as pattern.png");
}

}  // namespace
