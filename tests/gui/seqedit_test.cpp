// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit: "Choose main image", "Truncate" and "Compact" driven as a user
// drives them (slider moves, clicks, button presses), each checked against its core for
// the same inputs, with the workflow step, Undo and the cancel path.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_sequence.h"
#include "lenticular/seqedit/choose_main.h"
#include "lenticular/seqedit/compact.h"
#include "lenticular/seqedit/compact_preview.h"
#include "lenticular/seqedit/truncate.h"
#include "lenticular/settings/preferences.h"
#include "support/test_images.h"

namespace {

using testing_support::act;
using testing_support::button;
using testing_support::click;
using testing_support::expect_step_then_undo;
using testing_support::ImportedSequence;
using testing_support::logged;
using testing_support::shown_image;

imaging::Image numbered_view(int k) {
  const auto v = static_cast<std::uint8_t>(20 * k);
  return imaging::Image(40, 30, imaging::Mode::RGB, {v, v, v, 255});
}

/// Views that differ from one another everywhere, so every blend shows.
imaging::Image textured_view(int k) {
  imaging::Image view = test_support::busy_image(120, 80, imaging::Mode::RGB);
  for (std::size_t i = 0; i < view.byte_size(); ++i)
    view.data()[i] = static_cast<std::uint8_t>(view.data()[i] + 23 * k);
  return view;
}

QSlider* viewer_slider(QWidget* frame) { return frame->findChild<QSlider*>("slider"); }

/// Moves a slider as the keyboard does, one step per key.
void slide_to(QSlider* slider, int value) {
  QTest::keyClick(slider, Qt::Key_Home);
  for (int v = slider->minimum(); v < value; ++v) QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_EQ(slider->value(), value);
}

std::size_t shown_views(const app::Data& data) {
  const auto frames = data.bc->frames();
  if (frames.size() != 1) return 0;
  const auto* viewer = frames[0]->findChild<app::SeqWithSlider*>();
  return viewer ? viewer->tk_seq.size() : 0;
}

TEST(ChooseMainTool, SliderViewBecomesTheCentreAndUndoRestores) {
  ImportedSequence run(4, numbered_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  act(data, [](QWidget* frame) {
    slide_to(viewer_slider(frame), 1);
    click(button(frame, "Set as main image"));
  });
  app::run_tool(data, "Choose main image");

  // Four views have no centre: the doubled sequence puts view 1 at position 4.
  EXPECT_EQ(shown_views(data), 8u);
  expect_step_then_undo(data, before, lenticular::choose_main(before, {1}), "Main image set",
                        "Choose main tool launched");
}

TEST(ChooseMainTool, CancelLeavesTheSequence) {
  ImportedSequence run(5, numbered_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  act(data, [](QWidget* frame) {
    slide_to(viewer_slider(frame), 2);
    click(button(frame, "Cancel"));
  });
  app::run_tool(data, "Choose main image");
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(shown_views(data), 5u);
}

TEST(TruncateTool, WrongOrderIsReportedThenTheRangeIsKept) {
  ImportedSequence run(6, numbered_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  act(data, [](QWidget* frame) {
    EXPECT_EQ(frame->findChild<QLabel*>("first")->text(), "1");
    EXPECT_EQ(frame->findChild<QLabel*>("last")->text(), "6");
    slide_to(viewer_slider(frame), 5);
    click(button(frame, "Set first image"));
    slide_to(viewer_slider(frame), 2);
    click(button(frame, "Set last image"));
    click(frame->findChild<QLabel*>("done"));
  });
  act(data, [&](QWidget* frame) {
    // The panel is still there after the message, with what was set.
    EXPECT_EQ(frame->findChild<QLabel*>("first")->text(), "5");
    EXPECT_EQ(frame->findChild<QLabel*>("done")->frameShadow(), QFrame::Raised);
    click(button(frame, "Set first image"));  // the slider still stands at 2
    slide_to(viewer_slider(frame), 5);
    click(button(frame, "Set last image"));
    click(frame->findChild<QLabel*>("done"));
  });
  app::run_tool(data, "Truncate");

  ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
  EXPECT_EQ(run.s.dialogs().shown[0].title, "Error");
  EXPECT_EQ(run.s.dialogs().shown[0].text, lenticular::truncate_order_message);
  expect_step_then_undo(data, before, lenticular::truncate_sequence(before, {2, 5}), "Truncated",
                        "Truncate tool launched");
}

TEST(TruncateTool, StartingAndCancellingAgainAsksNothingAndKeepsTheUnsavedWork) {
  ImportedSequence run(4, numbered_view);
  app::Data& data = run.data();
  act(data, [](QWidget* frame) {
    slide_to(viewer_slider(frame), 2);
    click(button(frame, "Set first image"));
    click(frame->findChild<QLabel*>("done"));
  });
  app::run_tool(data, "Truncate");
  const imaging::Sequence truncated = imaging::copy_sequence(data.active_seq);
  ASSERT_EQ(truncated.size(), 3u);

  act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
  app::run_tool(data, "Truncate");
  EXPECT_TRUE(run.s.dialogs().shown.empty());
  EXPECT_EQ(data.active_seq, truncated);
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Truncated"}));
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_EQ(shown_views(data), 3u);
}

/// Fills the Compact form: a 100 × 100 mm picture at 10 lpi (39 lenses across, fewer than
/// the views' 120 pixels, so the lens sampling shows), compacted to `nim_av` views.
void submit_compact_form(QWidget* frame, const QString& nim_av) {
  // The length is typed over one that read well: an entry keeps the state it had while it
  // holds a number out of range, and "Submit" reports the range.
  testing_support::submit_form(
      frame, {{"pictw", "100"}, {"picth", "100"}, {"nim_av", "2"}, {"nim_av", nim_av}, {"lpi", "10"}});
}

TEST(CompactTool, PreviewAndResultAreTheCoresForTheSameInputs) {
  ImportedSequence run(6, textured_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  const int n = 6, nim_av = 3;
  act(data, [](QWidget* frame) { submit_compact_form(frame, "3"); });
  act(data, [&](QWidget* frame) {
    auto* thumbnail = frame->findChild<QLabel*>("thumbnail");
    auto* preview = frame->findChild<QLabel*>("preview");
    auto* slider = frame->findChild<QSlider*>("blur_slider");
    const lenticular::ViewerRoom room =
        lenticular::compact_preview_room(data.bc->canvas_width(), data.bc->canvas_height());
    const lenticular::Thumbnails left =
        lenticular::get_thumbnails_window(std::span(before).subspan(1, 1), room.width, room.height);
    const int w = left.geometry.width, h = left.geometry.height;
    EXPECT_EQ(shown_image(thumbnail), left.images[0]);
    EXPECT_EQ(shown_image(preview), lenticular::compact_instruction_image(w, h));

    // A click near the corner: a smaller region, stretched to the preview's size.
    QTest::mouseClick(thumbnail, Qt::LeftButton, {}, QPoint(20, 15));
    const imaging::Box region = lenticular::preview_region(20, 15, w, h);
    const imaging::Sequence lent =
        lenticular::make_seq_lent(before, 100, 10, lenticular::resize_filter(data.preferences));
    const imaging::Sequence ext = lenticular::make_ext_seq(
        lent, lenticular::preview_image_box(region, lenticular::preview_scales(left.geometry, 1)), w, h);
    EXPECT_EQ(shown_image(preview), lenticular::compact_preview(ext, lenticular::make_gm(nim_av, n, 0)));
    EXPECT_EQ(shown_image(thumbnail), lenticular::marked_thumbnail(left.images[0], region));

    slide_to(slider, 50);
    const double shown_sigma = lenticular::slider2sigma(50, n, nim_av);
    EXPECT_EQ(frame->findChild<QLabel*>("blurring")->text(), "Degree of blurring: 1.0");
    click(button(frame, "Show"));
    EXPECT_EQ(shown_image(preview),
              lenticular::compact_preview(ext, lenticular::make_gm(nim_av, n, shown_sigma)));
    slide_to(slider, 80);  // applied without being shown
    click(button(frame, "Apply and exit"));
  });
  app::run_tool(data, "Compact");

  EXPECT_EQ(*data.picture.width, 100);
  EXPECT_EQ(*data.picture.height, 66.67);  // fitted to the views' 3:2
  EXPECT_EQ(data.average.nim_av, 3);
  EXPECT_EQ(data.softname, "Compact");
  for (const char* line : {"Compact launched", "Compact activated"}) EXPECT_TRUE(logged(data, line)) << line;
  const lenticular::WeightMatrix gm = lenticular::make_gm(nim_av, n, lenticular::slider2sigma(80, n, nim_av));
  expect_step_then_undo(data, before, lenticular::weighted_sequence(before, gm), "Compact",
                        "Compact sequence tool launched");
}

TEST(CompactTool, RefusedLengthsAndCancelLeaveTheSequence) {
  ImportedSequence run(3, numbered_view);
  app::Data& data = run.data();
  const imaging::Sequence before = imaging::copy_sequence(data.active_seq);
  // 0 is below the minimum; 6 would show a view past the last of three (at most 2n − 1).
  for (const std::string nim_av : {"0", "6"}) {
    run.s.dialogs().shown.clear();
    act(data, [&](QWidget* frame) {
      submit_compact_form(frame, nim_av.c_str());
      ASSERT_TRUE(data.waits.waiting(frame));  // refused: the form stays
      click(button(frame, "Cancel"));
    });
    app::run_tool(data, "Compact");
    ASSERT_EQ(run.s.dialogs().shown.size(), 1u) << nim_av;
    EXPECT_EQ(run.s.dialogs().shown[0].text.toStdString(),
              "Compacted sequence length must be between 1 and 5; " + nim_av + " was entered");
    EXPECT_EQ(data.active_seq, before);
    EXPECT_FALSE(data.picture.defined);  // nor is the picture defined from a refused form
    EXPECT_EQ(shown_views(data), 3u) << nim_av;
  }

  act(data, [](QWidget* frame) { submit_compact_form(frame, "5"); });
  act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
  app::run_tool(data, "Compact");
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_TRUE(data.picture.defined);  // the picture of the form stays in force
  EXPECT_EQ(shown_views(data), 3u);
}

}  // namespace
