// SPDX-License-Identifier: GPL-3.0-or-later
// The parallax measurement panel as Focus, Balance and Depth analysis use it: slider moves
// and button presses, the overlay and the readouts checked against the core for the same
// slider position, the resulting sequence against the core's shift, Undo and Cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_sequence.h"
#include "imaging/ops/ops.h"
#include "lenticular/seqedit/depth_analysis.h"
#include "lenticular/seqedit/parallax_measurement.h"
#include "lenticular/seqedit/parallax_shift.h"
#include "support/rendered_scene.h"
#include "support/test_images.h"
#include "tools/seqedit/parallax_measurement.h"

namespace {

using testing_support::act;
using testing_support::button;
using testing_support::click;
using testing_support::expect_step_then_undo;
using testing_support::ImportedSequence;
using testing_support::logged;
using testing_support::shown_image;

// The views are 160 pixels wide, the figure the Focus test compares the shifted width with. Each k
// gives a different position, so the first and last views differ and there is a parallax to
// measure.
imaging::Image scene_view(int k) { return test_support::render_view(160, 100, k - 1, 0.02); }

/// The panel a wait runs on, or the one inside a work-area frame.
tools::ParallaxPanel* panel_in(QWidget* frame) {
  // findChild() searches only below the widget it is called on, so the frame itself has to be
  // tried first. The result is null when there is no panel, which the last test uses to show that
  // none was opened.
  if (auto* panel = qobject_cast<tools::ParallaxPanel*>(frame)) return panel;
  return frame->findChild<tools::ParallaxPanel*>();
}

/// Moves the slider from 0 to `value` as the keyboard does (page steps, then single
/// steps), checking the overlay after the last move against the core.
void slide_to(tools::ParallaxPanel* panel, int value) {
  // The slider must stand at 0 on entry, because the loop counts down from `value` without reading
  // the current position. Callers that move it twice set it back to 0 in between.
  QSlider* slider = panel->slider;
  const int page = slider->pageStep();
  for (int left = value; left != 0;) {
    // With a page step of 10, for example, -23 would take two Page Down presses and then three
    // Left presses. Choosing a page only while at least a full one is left keeps the loop from
    // overshooting, so it ends exactly at 0.
    const bool big = std::abs(left) >= page;
    QTest::keyClick(slider, big ? (left < 0 ? Qt::Key_PageDown : Qt::Key_PageUp)
                                : (left < 0 ? Qt::Key_Left : Qt::Key_Right));
    const int step = big ? page : 1;
    left += left < 0 ? step : -step;
  }
  // Fails if the target lies outside the slider's range, where the key presses stop having an
  // effect. The assertion leaves only this helper; the calling test carries on.
  ASSERT_EQ(slider->value(), value);
  EXPECT_EQ(shown_image(panel->overlay),
            lenticular::parallax_overlay(panel->thumbnails().first, panel->thumbnails().last, value));
}

TEST(FocusTool, MeasuredPointMovesIntoThePicturePlane) {
  ImportedSequence run(5, scene_view);
  app::Data& data = run.data();
  // Running the tool replaces the active sequence, so a copy is kept, both to compute the expected
  // result and to compare with after Undo.
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  long long measured = 0;
  // The script is handed over before the tool starts, because run_tool() returns only once the
  // script has ended the wait by pressing a button. Values needed afterwards are passed out
  // through captured variables.
  act(data, [&](QWidget* frame) {
    tools::ParallaxPanel* panel = panel_in(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("header")->text(), "Measure parallax at focus");
    EXPECT_EQ(panel->findChildren<QLabel*>("value0").size(), 0);  // one measurement: no set button
    EXPECT_EQ(shown_image(panel->overlay),
              lenticular::parallax_overlay(panel->thumbnails().first, panel->thumbnails().last, 0));
    EXPECT_EQ(panel->readout->text(), "0");
    // The range reaches half the thumbnail width to the left, rounded down. The move to -70 below
    // therefore needs a thumbnail at least 140 pixels wide.
    EXPECT_EQ(panel->slider->minimum(), -(panel->thumbnails().geometry.width / 2));
    slide_to(panel, -70);
    EXPECT_EQ(panel->readout->text(), QString::number(lenticular::parallax_readout(-70, panel->scale())));
    // The readout and the measurement are separate core functions of the same position and scale.
    // The displayed text is checked against the first, while the shift is worked out from the
    // second.
    measured = lenticular::parallax_measurement(-70, panel->scale());
    click(button(frame, "Done"));
  });
  app::run_tool(data, "Focus");

  // A measurement of 0 would mean that no shift was asked for, and the comparison below would then
  // prove little.
  ASSERT_NE(measured, 0);
  // Shifting costs width: the views must come out narrower than the original 160 pixels.
  EXPECT_LT(data.active_seq.front().width(), 160);
  const lenticular::ShiftSettings shift{lenticular::focus_shift(measured), data.preferences.sf};
  expect_step_then_undo(data, before, lenticular::parallax_shifted(before, shift), "Focused",
                        "Focus tool launched");
}

TEST(BalanceTool, TwoMeasurementsPutThePlaneMidwayAfterACancelledFocus) {
  ImportedSequence run(4, scene_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  // A cancelled Focus runs first to show that it leaves neither a history step nor changed views,
  // so Balance starts from the same `before`.
  act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
  app::run_tool(data, "Focus");
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});

  long long front = 0, back = 0;
  act(data, [&](QWidget* frame) {
    tools::ParallaxPanel* panel = panel_in(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("header")->text(), "Parallax measurement");
    slide_to(panel, 60);
    click(button(frame, "set front parallax"));
    front = lenticular::parallax_measurement(60, panel->scale());
    EXPECT_EQ(panel->findChild<QLabel*>("value0")->text(), QString::number(front));
    // The front button must fill only its own value; the back value still reads 0 until its own
    // button is pressed.
    EXPECT_EQ(panel->findChild<QLabel*>("value1")->text(), "0");
    // slide_to() counts from 0, so the slider is put back there before the second measurement.
    panel->slider->setValue(0);
    slide_to(panel, 30);
    click(button(frame, "set back parallax"));
    back = lenticular::parallax_measurement(panel->slider->value(), panel->scale());
    EXPECT_EQ(panel->findChild<QLabel*>("value1")->text(), QString::number(back));
    click(button(frame, "Done"));
  });
  app::run_tool(data, "Balance");

  // The expected shift is computed by the core from the two values captured in the script. The
  // front value goes first, matching the order in which they were set.
  const lenticular::ShiftSettings shift{lenticular::balance_shift(front, back), data.preferences.sf};
  expect_step_then_undo(data, before, lenticular::parallax_shifted(before, shift), "Balanced",
                        "Balance sequence tool launched");
}

TEST(PlaneShiftTool, ShiftTheViewsCannotTakeIsReportedAndNothingChanges) {
  ImportedSequence run(3, scene_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  data.preferences.sf = 9;  // a preferences file edited by hand: not checked when loaded
  // The slider is not moved, so the bad factor has to be refused even though the measured parallax
  // is 0.
  act(data, [](QWidget* frame) { click(button(frame, "Done")); });
  app::run_tool(data, "Focus");
  ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
  EXPECT_EQ(run.s.dialogs().shown[0].title, "Error");
  EXPECT_EQ(run.s.dialogs().shown[0].text,
            "The shift interpolation factor must be a whole number from 1 to 5");
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  // Exactly one frame with the sequence viewer means that the measurement panel has gone and the
  // views are back on show after the error.
  ASSERT_EQ(data.bc->frames().size(), 1u);
  EXPECT_NE(data.bc->frames()[0]->findChild<app::SeqWithSlider*>(), nullptr);
}

TEST(DepthAnalysisTool, ReadingsFollowTheSliderAndNothingChanges) {
  // The third and last view is mirrored, so the first and last views, from which the overlay is
  // built, differ. The width of 1000 pixels has to agree with the last argument of
  // depth_quantities() below.
  ImportedSequence run(3, [](int k) {
    const imaging::Image view = test_support::busy_image(1000, 500, imaging::Mode::RGB);
    return k == 3 ? imaging::mirror_left_right(view) : view.copy();
  });
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  const lenticular::DepthQuantities q = lenticular::depth_quantities(200, 40, 30, 12, 1000);
  // The worked example: 1000-pixel views on a picture 200 mm wide at 40 lpi, 30 degrees,
  // 12 resolvable images.
  act(data, [](QWidget* frame) {
    testing_support::submit_form(
        frame, {{"pictw", "200"}, {"picth", "100"}, {"Nr", "12"}, {"viewing_angle", "30"}, {"lpi", "40"}});
  });
  // The tool waits twice, so two scripts are queued: the first answers the form and this one
  // drives the panel that follows it.
  act(data, [&](QWidget* frame) {
    tools::ParallaxPanel* panel = panel_in(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("header")->text(), "Depth analysis");
    EXPECT_EQ(panel->readout->text(), "Deviation from picture plane: 0.0 mm");
    EXPECT_EQ(panel->required->text(), "Required length for smoothness: 0");
    EXPECT_TRUE(panel->depth_box->styleSheet().contains(lenticular::depth_colour_ok_rgb));
    // Far enough to pass the limit of 14.22 mm, then back inside it.
    for (const int s : {-120, 3}) {
      // The second position, 3, is reached from 0 like the first, as slide_to() requires, not from
      // -120.
      panel->slider->setValue(0);
      slide_to(panel, s);
      // The expected reading is made from the rounded readout for this position, and the texts and
      // the colour are then all compared with that one result.
      const lenticular::DepthReading reading =
          lenticular::depth_reading(q, lenticular::parallax_readout(s, panel->scale()));
      EXPECT_EQ(panel->readout->text().toStdString(), reading.deviation_text()) << s;
      EXPECT_EQ(panel->required->text().toStdString(), reading.required_text()) << s;
      EXPECT_TRUE(panel->depth_box->styleSheet().contains(reading.colour_rgb())) << s;
      // The pair covers both sides of the limit: -120 is beyond it and 3 is within it, so the
      // colour must also change back.
      EXPECT_EQ(reading.beyond, s == -120);
    }
    click(button(frame, "Done"));
  });
  app::run_tool(data, "Depth analysis");

  // Any dialog counts as a failure here, and its title and text are printed to show what went
  // wrong.
  for (const auto& shown : run.s.dialogs().shown)
    ADD_FAILURE() << shown.title.toStdString() << ": " << shown.text.toStdString();
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  // The analysis only reads the views, so it leaves nothing to save. The form's values are kept,
  // however: the picture is now 200 wide.
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(*data.picture.width, 200);
  EXPECT_EQ(data.current_job->softname(), "Depth analysis");
  EXPECT_TRUE(logged(data, "Depth analysis tool launched"));
  ASSERT_EQ(data.bc->frames().size(), 1u);
  EXPECT_NE(data.bc->frames()[0]->findChild<app::SeqWithSlider*>(), nullptr);
}

TEST(DepthAnalysisTool, AngleOutOfRangeKeepsTheFormAndOpensNoPanel) {
  ImportedSequence run(2, scene_view);
  app::Data& data = run.data();
  const lenticular::Picture before = data.picture;
  act(data, [&data](QWidget* frame) {
    // Only the angle is wrong: 200 lies above the upper limit of 180. The other values would be
    // accepted, yet none of them may reach data.picture.
    testing_support::submit_form(
        frame, {{"pictw", "200"}, {"picth", "100"}, {"Nr", "12"}, {"viewing_angle", "200"}, {"lpi", "40"}});
    ASSERT_TRUE(data.waits.waiting(frame));  // the form stays, with what was typed
    EXPECT_EQ(frame->findChild<QLineEdit*>("viewing_angle")->text(), "200");
    // The refused form is still waiting, so without this Cancel run_tool() would not return.
    testing_support::button(frame, "Cancel")->click();
  });
  app::run_tool(data, "Depth analysis");
  ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
  EXPECT_EQ(run.s.dialogs().shown[0].text, "Viewing angle (degree) must be between 1 and 180; 200 was entered");
  EXPECT_EQ(data.picture, before);  // the picture is defined only from accepted values
  ASSERT_EQ(data.bc->frames().size(), 1u);
  EXPECT_EQ(panel_in(data.bc->frames()[0]), nullptr);
}

}  // namespace
