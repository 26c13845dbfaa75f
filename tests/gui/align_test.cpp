// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Align automatically" driven as a user drives it: the form, the
// region drawn on the main view, the difference overlay, Undo; Cancel on the panel and
// during the work; a view that cannot be aligned.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_views.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "lenticular/imageedit/align.h"
#include "lenticular/imageedit/crop.h"
#include "support/drifted_views.h"
#include "tools/imageedit/rectangle.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

// Gives view k its own transform about the image centre. For k = 0, 1, 2 the 0.4 * (k - 1) term is
// -0.4, 0, 0.4 and the last two arguments are (-4, 2), (-0.5, 1), (3, 0), so no two views lie
// alike and there is something to align.
imaging::Sequence drifted(int count, int width, int height) {
  imaging::Sequence views;
  for (int k = 0; k < count; ++k)
    views.push_back(test_support::photo_view(
        width, height, test_support::similarity_about(width / 2.0, height / 2.0, 1, 0.4 * (k - 1), 3.5 * k - 4, 2.0 - k),
        2, static_cast<std::uint64_t>(k) + 1));
  return views;
}

class AlignTool : public ::testing::Test {
 protected:
  // The copy is taken from the session after the import, not from `views`, so later comparisons
  // are against exactly what the tool was given. Call it before running the tool.
  void import(const imaging::Sequence& views) {
    testing_support::import_views(s, fs::path(s.dir.path().toStdString()) / "shoot", views);
    original = imaging::copy_sequence(data().active_seq);
  }
  app::Data& data() { return s.data(); }
  // Returns only the errors, but empties the whole record of dialogs, other kinds included. A
  // second call therefore reports just what was shown since the first.
  std::vector<std::string> errors() {
    std::vector<std::string> shown;
    for (const auto& m : s.dialogs().shown)
      if (m.kind == "error") shown.push_back((m.title + ": " + m.text).toStdString());
    s.dialogs().shown.clear();
    return shown;
  }
  /// Submits the form with `model` chosen.
  void submit_form(const QString& model) {
    // The callback runs later, when app::run_tool puts the form up, so `model` is captured by
    // value. Call this before run_tool, and queue the answer to the region panel after it.
    act(data(), [model](QWidget* frame) {
      EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Align settings"), nullptr);
      radio(frame, model)->click();
      button(frame, "Submit")->click();
    });
  }

  TempSession s;
  imaging::Sequence original;
};

TEST_F(AlignTool, RegionDrawnOnTheMainViewAlignsEveryViewOntoItAndUndoTakesItBack) {
  import(drifted(3, 240, 180));
  // The import leaves its own dialogs in the record; they are dropped so that what is found later
  // comes from the tool.
  s.dialogs().shown.clear();
  submit_form("Translation");
  // Filled in by the callback below while run_tool is running and read after it returns, which is
  // why the callback captures by reference.
  imaging::Box region;
  act(data(), [&](QWidget* frame) {
    auto* viewer = qobject_cast<app::SeqWithSlider*>(frame);
    ASSERT_NE(viewer, nullptr);
    // Lets the layout finish first, because the canvas sizes read below decide where the mouse
    // goes.
    testing_support::settle();
    EXPECT_EQ(viewer->slider->value(), 2);  // the main view, the middle one
    QWidget* canvas = viewer->canvas->viewport();
    // The drag covers the middle three fifths each way: on a canvas 500 wide it would run from x =
    // 100 to x = 400.
    const QPoint from(viewer->canvas_width / 5, viewer->canvas_height / 5);
    const QPoint to(viewer->canvas_width * 4 / 5, viewer->canvas_height * 4 / 5);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    // Turns the canvas points into a box on the full-size views with the viewer's own scale. It is
    // worked out before Return confirms the rectangle, while the viewer is still on show.
    region = lenticular::crop_box({{static_cast<double>(from.x()), static_cast<double>(from.y()),
                                    static_cast<double>(to.x()), static_cast<double>(to.y())},
                                   tools::canvas_scale(*viewer)});
    QTest::keyClick(viewer->canvas, Qt::Key_Return);
    testing_support::settle();
  });
  app::run_tool(data(), "Align automatically");

  // The expected result comes from the core, run on the untouched copy with the same model and
  // region. The test thus checks that the tool passes the user's choices on, not how good the
  // alignment is.
  lenticular::AlignSettings settings;
  settings.model = imaging::Motion::translation;
  settings.region = region;
  const lenticular::AlignResult expected = lenticular::align_sequence(original, settings, {});
  EXPECT_EQ(data().active_seq, expected.views);
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Aligned"}));
  EXPECT_TRUE(errors().empty());
  const std::string log = testing_support::read_file(data().logfile);
  EXPECT_NE(log.find(" - Align tool launched\n"), std::string::npos);
  EXPECT_NE(log.find(" - Align submitted\n"), std::string::npos);

  // The overlay: one difference per view, the main view's plain, with the keyboard on its
  // slider.
  QFrame* shown = data().bc->frame();
  ASSERT_NE(shown, nullptr);
  auto* overlay = shown->findChild<app::SeqWithSlider*>("differences");
  ASSERT_NE(overlay, nullptr);
  // The thumbnails may not all be there when run_tool returns, so wait for one per view before
  // comparing them.
  testing_support::settle_until([&] { return overlay->thumbnails.size() == 3; });
  // The main view is index 1 here, counted from zero; it is the same view the slider calls 2.
  EXPECT_EQ(overlay->thumbnails, lenticular::difference_thumbnails(expected.views, 1, overlay->canvas_window_width,
                                                                   overlay->canvas_window_height)
                                     .images);
  testing_support::settle();
  EXPECT_EQ(QApplication::focusWidget(), overlay->slider);
  button(shown, "Done")->click();
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data()));

  app::run_tool(data(), "Undo");
  EXPECT_EQ(data().active_seq, original);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
}

// Goes through three ways of ending without a result: Cancel on the region panel, Cancel during
// the work, and a failing view. After each, the views and the history must be as they were after
// the import.
TEST_F(AlignTool, CancelOnThePanelOrDuringTheWorkAndFailuresLeaveTheSequence) {
  import(drifted(6, 400, 300));
  s.dialogs().shown.clear();
  // Cancel on the region panel.
  submit_form("Similarity (shift, turn and scale)");
  act(data(), [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data(), "Align automatically");
  EXPECT_EQ(data().active_seq, original);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data()));

  // "Whole view", then "Cancel" as soon as the work shows its progress.
  submit_form("Rigid (shift and turn)");
  act(data(), [](QWidget* frame) { button(frame, "Whole view")->click(); });
  // run_tool does not return until the work is over, so Cancel has to be pressed from inside its
  // event loop. A timer of interval 0 fires whenever that loop is idle, and its callback does
  // nothing until the progress frame is up.
  QTimer press;
  QString stage;
  QObject::connect(&press, &QTimer::timeout, [&] {
    QFrame* frame = data().bc->frame();
    if (!frame || frame->objectName() != "progress") return;
    // Read before the click, since cancelling may take the frame and its label away.
    stage = frame->findChild<QLabel*>()->text();
    if (auto* cancel = frame->findChild<QPushButton*>()) cancel->click();
  });
  press.start(0);
  app::run_tool(data(), "Align automatically");
  press.stop();
  // Shows that the cancel really came during the work: `stage` would still be empty had the
  // progress frame never been seen.
  EXPECT_EQ(stage, "Estimating...");
  EXPECT_EQ(data().active_seq, original);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data()));

  // A flat view cannot be aligned: the message names it and nothing changes.
  TempSession flat_session;
  imaging::Sequence with_flat = drifted(3, 240, 180);
  // One colour throughout leaves nothing to match. The view is index 0, which the message below
  // counts as view 1.
  with_flat[0] = imaging::Image(240, 180, imaging::Mode::RGB, {100, 100, 100, 255});
  testing_support::import_views(flat_session, fs::path(flat_session.dir.path().toStdString()) / "shoot", with_flat);
  flat_session.dialogs().shown.clear();
  act(flat_session.data(), [](QWidget* frame) { button(frame, "Submit")->click(); });
  act(flat_session.data(), [](QWidget* frame) { button(frame, "Whole view")->click(); });
  app::run_tool(flat_session.data(), "Align automatically");
  // Stops here unless there is exactly one message, because the next lines index it.
  ASSERT_EQ(flat_session.dialogs().shown.size(), 1u);
  EXPECT_EQ(flat_session.dialogs().shown[0].title, "Error");
  EXPECT_TRUE(flat_session.dialogs().shown[0].text.contains("view 1: too little texture in the view"))
      << flat_session.dialogs().shown[0].text.toStdString();
  EXPECT_EQ(flat_session.data().active_seq, with_flat);
  EXPECT_EQ(testing_support::steps(flat_session.data()), QStringList{"Imported"});
}

}  // namespace
