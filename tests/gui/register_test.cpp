// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Register": the start panel, the measurement panels driven by
// clicks, the results folder and a resumed run.
#include "lenticular/imageedit/register.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_views.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "lenticular/imageedit/reference_data.h"
#include "support/test_images.h"
#include "tools/imageedit/mcoor.h"

namespace {

namespace fs = std::filesystem;
using lenticular::Measurement;
using testing_support::act;
using testing_support::button;
using testing_support::TempSession;

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

/// A session with three imported views (shoot/view001.png … view003.png) and an empty
/// results folder beside them.
struct RegisterTool : ::testing::Test {
  // Members are initialised in the order they are declared, whatever this list says, so `s` has to
  // stay declared above `root`, and `root` above the two folders built from it.
  RegisterTool() : root(s.dir.path().toStdString()), shoot(root / "shoot"), results(root / "registered") {
    for (int k = 0; k < 3; ++k) {
      imaging::Image view = test_support::smooth_image(240, 160, imaging::Mode::RGB);
      // Views 1, 2 and 3 get their green channel filled at x = 60, 80 and 100, rows 40 to 119. The
      // smooth background is the same in all three, so this column is what lets a comparison
      // notice a view that landed in the wrong slot.
      for (int y = 40; y < 120; ++y) view.at(60 + 20 * k, y, 1) = 255;  // a line that moves
      views.push_back(std::move(view));
    }
    testing_support::import_views(s, shoot, views);
    fs::create_directories(results);
  }
  // Numbered from 1 like the file names: view(2) is views[1], the content of view002.png.
  const imaging::Image& view(int k) const { return views[static_cast<std::size_t>(k - 1)]; }

  TempSession s;
  fs::path root, shoot, results;
  imaging::Sequence views;
};

/// Driving one measurement panel.
struct Panel {
  // The cast gives null when the frame on show is not a measurement panel. Every other method
  // dereferences `mcoor`, so a test asserts it is not null before it drives the panel.
  explicit Panel(QWidget* frame) : mcoor(qobject_cast<tools::Mcoor*>(frame)) {}
  int w() const { return mcoor->overview_geometry().width; }
  int h() const { return mcoor->overview_geometry().height; }
  // A graphics view takes its mouse events through its viewport, so the click goes there and `at`
  // counts from the viewport's top left corner.
  void overview(QPoint at) { QTest::mouseClick(mcoor->overview_canvas->viewport(), Qt::LeftButton, {}, at); }
  void magnified(QPoint at) {
    QTest::mouseClick(mcoor->magnified_canvas->viewport(), Qt::LeftButton, {}, at);
  }
  // Points are indexed 0 tl, 1 tr, 2 bl, 3 br, the same for the radios and the coordinate boxes.
  void select(int point) {
    QTest::mouseClick(mcoor->radios[static_cast<std::size_t>(point)], Qt::LeftButton);
  }
  /// One click near each corner of the overview, in the order tl, tr, bl, br.
  void corners() {
    // The positions follow the overview's actual size. The bottom two differ by 2 in height (h -
    // 10 and h - 12), so the four points do not form an exact rectangle. After each click the
    // matching radio must be the checked one.
    overview({12, 12});
    EXPECT_TRUE(mcoor->radios[0]->isChecked());
    overview({w() - 10, 12});
    EXPECT_TRUE(mcoor->radios[1]->isChecked());
    overview({12, h() - 10});
    EXPECT_TRUE(mcoor->radios[2]->isChecked());
    overview({w() - 10, h() - 12});
    EXPECT_TRUE(mcoor->radios[3]->isChecked());
  }
  Measurement save() {
    // Read before the click, because an accepted save ends this panel and moves the tool on.
    const Measurement points = mcoor->measurement().value();
    mcoor->save_button->click();
    return points;
  }
  tools::Mcoor* mcoor;
};

// Each `act` only queues a step; the steps are played in order once `run_tool` starts the tool.
// Variables they capture by reference must therefore outlive that call, and their values can be
// used only after it.
TEST_F(RegisterTool, MeasuresEveryViewAgainstTheReferenceAndResumes) {
  app::Data& data = s.data();
  act(data, [&](QWidget* frame) {
    // Answers are used up in the order the tool asks: first the results folder, then the reference
    // image.
    s.dialogs().answer_path(text(results));
    s.dialogs().answer_path(text(shoot / "view002.png"));
    button(frame, "Choose folder to save data")->click();
  });
  Measurement reference;
  act(data, [&](QWidget* frame) {
    Panel panel(frame);
    ASSERT_NE(panel.mcoor, nullptr);
    EXPECT_FALSE(panel.mcoor->save_button->isEnabled());
    panel.overview({12, 12});
    panel.overview({panel.w() - 10, 12});
    panel.overview({12, panel.h() - 10});
    EXPECT_FALSE(panel.mcoor->save_button->isEnabled());  // three points only
    panel.overview({panel.w() - 10, panel.h() - 12});
    EXPECT_TRUE(panel.mcoor->save_button->isEnabled());
    // The boxes show pixels of the full view, not of the overview. With a scale of 1.5, for
    // example, a click at x = 12 would read 18.
    const lenticular::ThumbnailScale scale = lenticular::viewer_scale(panel.mcoor->overview_geometry(), 1);
    EXPECT_EQ(panel.mcoor->x_boxes[0]->text(), QString::number(lenticular::rounded({12 * scale.x, 0}).x));

    // The magnified view places the selected point (br, from the last click) precisely.
    const lenticular::ViewerRoom room =
        lenticular::measure_room(data.bc->canvas_width(), data.bc->canvas_height());
    // Rebuilds the extract the panel should be showing, from the same click and the same room, so
    // the position expected below does not come from the panel itself.
    const lenticular::MagnifiedExtract extract =
        lenticular::magnified_extract(view(2), panel.w() - 10, panel.h() - 12,
                                      panel.mcoor->overview_geometry(), 1, room.width, room.height);
    panel.magnified({150, 90});
    const lenticular::PixelPoint br =
        lenticular::rounded(lenticular::magnified_position(150, 90, extract.rect, extract.scale));
    EXPECT_EQ(panel.mcoor->x_boxes[3]->text(), QString::number(br.x));
    EXPECT_EQ(panel.mcoor->y_boxes[3]->text(), QString::number(br.y));

    // tl and tr put on one spot: refused, and the panel stays to put them right.
    panel.select(0);
    panel.magnified({20, 20});
    panel.select(1);
    panel.magnified({20, 20});
    // With tl and tr equal, the three points lie on one line wherever bl is, so this save has to
    // fail.
    panel.mcoor->save_button->click();
    ASSERT_EQ(s.dialogs().shown.back().title, "Error");
    EXPECT_TRUE(s.dialogs().shown.back().text.contains("tl, tr and bl lie on one line"));
    // The panel still waits for input, which is why the same step can go on to correct the points.
    EXPECT_TRUE(data.waits.waiting(frame));
    panel.overview({12, 12});
    panel.overview({panel.w() - 10, 12});
    reference = panel.save();
  });
  // Indexed by view number minus 1. Entry 1 stays unused, since view 2 is the reference and gets
  // no panel.
  std::array<Measurement, 3> measured;
  // `k` is captured by value because the step runs inside `run_tool`, long after this loop has
  // ended.
  for (int k : {1, 3})
    act(data, [&, k](QWidget* frame) {
      Panel panel(frame);
      ASSERT_NE(panel.mcoor, nullptr);
      panel.corners();  // each click takes the nearest reference point
      // Moves br, the point selected last, to x = 110 for view 1 and x = 130 for view 3, so that
      // swapped measurements would show.
      panel.magnified({100 + 10 * k, 80});
      measured[static_cast<std::size_t>(k - 1)] = panel.save();
    });
  app::run_tool(data, "Register");

  // A step left in the queue would mean that an expected panel never came up.
  EXPECT_EQ(data.waits.queued_actions(), 0u);
  EXPECT_EQ(lenticular::read_reference_data(results / "ref.txt"),
            (lenticular::ReferenceData{reference, shoot / "view002.png"}));
  ASSERT_EQ(data.active_seq.size(), 3u);
  EXPECT_EQ(data.active_seq[0], lenticular::register_view(view(1), reference, measured[0]));
  EXPECT_EQ(data.active_seq[1], view(2));  // the reference image itself, unchanged
  EXPECT_EQ(data.active_seq[2], lenticular::register_view(view(3), reference, measured[2]));
  // Without this, a registration that returned its input untouched could pass the comparisons
  // above.
  EXPECT_NE(data.active_seq[0], view(1));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(imaging::read_image(results / ("view00" + std::to_string(k) + ".png")).image,
              data.active_seq[static_cast<std::size_t>(k - 1)])
        << k;
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Registered"}));
  EXPECT_FALSE(data.history.unsaved());  // the files are in the results folder
  EXPECT_EQ(data.root->windowTitle(), data.root_title_with_path);
  EXPECT_TRUE(data.ubutton->isEnabled());
  EXPECT_EQ(data.paths["in"], shoot.string());

  // A second run on the folder reuses the reference and measures only the missing view.
  const imaging::Image kept = data.active_seq[0].copy();
  // With this file gone, view 3 is the only one left to measure.
  fs::remove(results / "view003.png");
  act(data, [&](QWidget* frame) {
    // No image path is queued this time: the reference comes from the ref.txt of the first run.
    s.dialogs().answer_path(text(results));
    s.dialogs().answer_yes_no(true);   // "Use existing reference data?"
    s.dialogs().answer_yes_no(false);  // "Remeasure existing images?"
    button(frame, "Choose folder to save data")->click();
  });
  Measurement again;
  act(data, [&](QWidget* frame) {
    Panel panel(frame);
    ASSERT_NE(panel.mcoor, nullptr);
    panel.corners();
    again = panel.save();
  });
  app::run_tool(data, "Register");
  EXPECT_EQ(data.waits.queued_actions(), 0u);
  EXPECT_EQ(s.dialogs().unanswered(), 0u);
  ASSERT_EQ(data.active_seq.size(), 3u);
  EXPECT_EQ(data.active_seq[0], kept);
  // This run made no magnified click, so `again` can differ from measured[2] and the Undo check
  // below can tell the two runs apart.
  EXPECT_EQ(data.active_seq[2], lenticular::register_view(view(3), reference, again));
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Registered", "Registered"}));

  app::run_tool(data, "Undo");
  EXPECT_EQ(data.active_seq[2], lenticular::register_view(view(3), reference, measured[2]));
}

TEST_F(RegisterTool, RefusedFoldersCancelAndAbortChangeNothing) {
  app::Data& data = s.data();
  testing_support::write_file(root / "not_a_folder", "x");
  // The name says PNG but the content is a single letter, so the file exists and still cannot be
  // read as an image.
  testing_support::write_file(root / "not_an_image.png", "x");
  act(data, [&](QWidget* frame) {
    // Each refusal leaves the start panel open, so one button serves all five attempts.
    QPushButton* choose = button(frame, "Choose folder to save data");
    s.dialogs().answer_path("");
    choose->click();
    // Results carry the same file names as the imported views, so writing here would overwrite
    // them.
    s.dialogs().answer_path(text(shoot));
    choose->click();
    s.dialogs().answer_path(text(root / "not_a_folder"));
    choose->click();
    // The folder is accepted and the image dialog is then cancelled, which gives the fourth error.
    s.dialogs().answer_path(text(results));
    s.dialogs().answer_path("");
    choose->click();
    s.dialogs().answer_path(text(root / "not_an_image.png"));  // the folder is known now
    choose->click();
  });
  act(data, [&](QWidget* frame) { button(frame, "Cancel")->click(); });  // the start panel again
  app::run_tool(data, "Register");
  // `shown` records other dialogs besides errors, so the errors are picked out first; they keep
  // the order of the clicks.
  std::vector<QString> errors;
  for (const auto& shown : s.dialogs().shown)
    if (shown.kind == "error") errors.push_back(shown.text);
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0], "You must open the registered sequence folder to proceed.");
  EXPECT_TRUE(errors[1].contains("sequence's own folder")) << errors[1].toStdString();
  EXPECT_TRUE(errors[2].contains("cannot be written")) << errors[2].toStdString();
  EXPECT_EQ(errors[3], "You must open the reference image to proceed.");
  EXPECT_TRUE(errors[4].contains("not_an_image.png")) << errors[4].toStdString();
  EXPECT_EQ(data.active_seq, views);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data));

  // "Abort" on the reference ends the tool; nothing is written.
  act(data, [&](QWidget* frame) {
    // Both answers are valid, so the tool gets past the start panel and "Abort" is pressed on the
    // reference's measurement panel.
    s.dialogs().answer_path(text(results));
    s.dialogs().answer_path(text(shoot / "view001.png"));
    button(frame, "Choose folder to save data")->click();
  });
  act(data, [&](QWidget* frame) { button(frame, "Abort")->click(); });
  app::run_tool(data, "Register");
  EXPECT_EQ(data.active_seq, views);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  // Covers ref.txt as well as the views, and the cancelled run before this one too.
  EXPECT_TRUE(fs::is_empty(results));
}

}  // namespace
