// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit: Resize, Adjust brightness/contrast, de-Ghost and Correct keystone
// driven as a user drives them (radio buttons, entries, slider keys, buttons). Each tool's
// result must be the domain function's result for the same inputs, its step must reach
// the workflow list and "Undo" must bring the sequence back; cancelled and refused runs
// leave the sequence on show and unchanged.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_views.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "lenticular/calibration/deghost_matrix.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/imageedit/deghost.h"
#include "lenticular/imageedit/enhance_bc.h"
#include "lenticular/imageedit/keystone.h"
#include "lenticular/imageedit/resize.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::settle_until;
using testing_support::shows_the_sequence_alone;
using testing_support::TempSession;

// Drives the image edit tools through their real windows and compares the sequence they leave with
// a direct call of the domain function on the same views. import() loads the views and keeps a
// copy in `original`, which is both the input for the expected results and the state that Undo,
// Cancel and refusals must return to. The tests hand their window handlers to act() before
// run_tool(), since a tool's window exists only while the tool runs. The order is therefore
// import, expected previews, handlers, tool, checks.
class ImageEdit : public ::testing::Test {
 protected:
  // `par` is the pixel aspect as text. The copy is taken from active_seq, so the tests compare
  // with what the import produced, not with the images passed in.
  void import(const imaging::Sequence& views, const std::string& par = "") {
    testing_support::import_views(s, fs::path(s.dir.path().toStdString()) / "shoot", views, par);
    original = imaging::copy_sequence(data().active_seq);
  }
  app::Data& data() { return s.data(); }
  bool same_views(const imaging::Sequence& expected) const {
    const imaging::Sequence& actual = s.session.data->active_seq;
    // The loop takes its count from the actual sequence, so a lost or added view has to be caught
    // here.
    if (actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
      if (!(actual[i] == expected[i])) return false;
    return true;
  }
  /// What the dialogs showed since the last look, as "title: text".
  std::vector<std::string> messages() {
    std::vector<std::string> shown;
    // Other kinds, such as file dialogs, are dropped and need not appear in the expected lists.
    for (const auto& m : s.dialogs().shown)
      if (m.kind == "error" || m.kind == "info") shown.push_back((m.title + ": " + m.text).toStdString());
    // Clearing makes each call report only what came after the previous one; some tests call it
    // once after the import just to discard what that showed.
    s.dialogs().shown.clear();
    return shown;
  }
  /// The thumbnails the adjustment panels preview, made as the panel makes them.
  imaging::Sequence panel_thumbnails(double PAR) {
    // The 30 and 180 pixels taken off the canvas must match the panel's own reduction: previews()
    // compares whole pictures, and a thumbnail of another size would not be equal.
    return lenticular::get_thumbnails_window(original, data().bc->canvas_width() - 30,
                                             data().bc->canvas_height() - 180, PAR)
        .images;
  }
  // Returns false for a missing label or a picture not yet updated, so it can be polled with
  // settle_until().
  static bool previews(QWidget* frame, const imaging::Image& expected) {
    const auto* preview = frame->findChild<QLabel*>("preview");
    // The expected image takes the same trip through QPixmap as the one shown, so a change of
    // pixel format on the way cannot make equal pictures differ.
    return preview && preview->pixmap().toImage() == QPixmap::fromImage(app::to_qimage(expected)).toImage();
  }
  static void press(QWidget* frame, const char* slider, Qt::Key key, int times) {
    auto* widget = frame->findChild<QSlider*>(slider);
    // The ASSERT ends only this helper, not the test: a wrong slider name is reported as a failure
    // and the caller goes on.
    ASSERT_NE(widget, nullptr) << slider;
    for (int i = 0; i < times; ++i) QTest::keyClick(widget, key);
  }
  /// Types over the entry's text, key by key.
  static void type(QWidget* frame, const char* key, const QString& text) {
    auto* entry = frame->findChild<QLineEdit*>(key);
    ASSERT_NE(entry, nullptr) << key;
    // With all the text selected the first key replaces it; otherwise "30" would be added to the
    // value already in the entry.
    entry->selectAll();
    QTest::keyClicks(entry, text);
  }

  TempSession s;
  imaging::Sequence original;
};

// ---------------------------------------------------------------------------- Resize

class ResizeTool : public ImageEdit {
 protected:
  void SetUp() override {
    import(testing_support::varied_views(3, 300, 200));
    // The worked example at a tenth of its size: 200 mm at 6 lpi is 47.24 lenses for 300
    // pixels, 6.35 pixels per lens.
    data().picture = lenticular::define_picture_no_ui(data().picture, 200, 133.3, 6, "fith", 300, 200);
    // What the import showed is dropped, so that the tests see only the messages of Resize.
    messages();
  }
};

TEST_F(ResizeTool, FreeChangeResizesAsTheCoreWithTheNewPixelAspect) {
  // Handlers are used in the order given: this one answers the pixel-aspect window, the next one
  // the form that follows it.
  act(data(), [](QWidget* frame) {
    EXPECT_TRUE(radio(frame, "Keep original")->isChecked());
    radio(frame, "Free change")->click();
    button(frame, "Submit")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Resize settings"), nullptr);
    // 300 px / 47.24 lenses gives 6.35 pixels per lens; 200 px / 133.33 mm x 25.4 gives 38.1
    // pixels per inch, shown as 38.
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Existing value: 6.35"), nullptr);
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Existing value: 38"),
              nullptr);  // 200 px / 133.33 mm
    EXPECT_EQ(frame->findChild<QLineEdit*>("lpi_factor")->text(), "2");
    EXPECT_EQ(frame->findChild<QLineEdit*>("pictw")->text(), "200.0");  // filled from the picture
    type(frame, "vertical_dpi", "30");
    button(frame, "Submit")->click();
  });
  // The tool changes the picture, so the one it started from is kept: redefined_picture() and
  // resize_facts() below both need it.
  const lenticular::Picture before = data().picture;
  app::run_tool(data(), "Resize");

  lenticular::ResizeSettings settings;
  settings.pictw = 200;
  settings.picth = 133.33;
  settings.lpi = 6;
  settings.option = lenticular::PixelAspectOption::FreeChange;
  settings.lpi_factor = 2;
  settings.vertical_dpi = 30;
  const lenticular::Picture picture = lenticular::redefined_picture(before, settings, 300, 200);
  const lenticular::ResizePlan plan =
      lenticular::resize_plan(lenticular::resize_facts(300, 200, before), picture, settings);
  // These sizes are worked out by hand: 94.49 becomes 94 and 157.48 becomes 157. A plan that is
  // already wrong would make the comparison of the views below meaningless, so the test stops
  // here.
  ASSERT_EQ(plan.width, 94);    // T(2 × 47.24)
  ASSERT_EQ(plan.height, 157);  // T(30 × 133.33 / 25.4)
  EXPECT_TRUE(same_views(lenticular::resize_sequence(original, plan, settings.filter)));
  // The aspect follows from the whole pixel sizes, not from the densities asked for: (157 /
  // 133.33) / (94 / 200) = 2.505, where 30 / (2 x 6) would give 2.5.
  EXPECT_EQ(data().picture.PAR, lenticular::PixelAspect::decimal(2.505));
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Resize"}));
  EXPECT_EQ(data().current_job->softname(), "Resize");
  EXPECT_TRUE(messages().empty());
  const std::string log = testing_support::read_file(data().logfile);
  EXPECT_NE(log.find(" - Resize tool launched\n"), std::string::npos);
  EXPECT_NE(log.find(" - Resize launched\n"), std::string::npos);

  app::run_tool(data(), "Undo");
  EXPECT_TRUE(same_views(original));
  // Undo must put back the picture together with the views; a leftover 2.505 would describe pixels
  // that are gone.
  EXPECT_EQ(data().picture.PAR, lenticular::PixelAspect{});
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
}

TEST_F(ResizeTool, CancelledOrRefusedFormsLeaveSequenceAndPicture) {
  const lenticular::Picture before = data().picture;
  // Cancel on the pixel-aspect window, then on the form: each time the window goes and the
  // sequence is on show again, once.
  act(data(), [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data(), "Resize");
  EXPECT_TRUE(shows_the_sequence_alone(data()));
  // The first window is accepted as it stands, so that the Cancel below falls on the second one.
  act(data(), [](QWidget* frame) { button(frame, "Submit")->click(); });
  act(data(), [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data(), "Resize");
  EXPECT_TRUE(same_views(original));
  EXPECT_TRUE(shows_the_sequence_alone(data()));

  // An lpi factor below 1 is refused by the form; the views have fewer than one pixel
  // per lens at 60 lpi, which the tool says first.
  data().picture.lpi = 60;
  act(data(), [](QWidget* frame) { button(frame, "Submit")->click(); });
  act(data(), [&](QWidget* frame) {
    // At 60 lpi the 200 mm hold 472.4 lenses for 300 pixels, or 0.635 pixels per lens. The label
    // reads 1, and the factor starts at the recommended 1 instead of the 2 seen at 6 lpi.
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Existing value: 1"), nullptr);
    EXPECT_EQ(frame->findChild<QLineEdit*>("lpi_factor")->text(), "1");
    type(frame, "lpi_factor", "0.5");
    button(frame, "Submit")->click();
    // The ASSERT leaves the handler if the form has closed, because the next lines still use the
    // frame.
    ASSERT_TRUE(data().waits.waiting(frame));  // refused: the form stays as typed
    EXPECT_EQ(frame->findChild<QLineEdit*>("lpi_factor")->text(), "0.5");
    button(frame, "Cancel")->click();
  });
  app::run_tool(data(), "Resize");
  // The order counts: the oversampling message comes before the form is answered, the refusal
  // after Submit.
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "Horizontal oversampling: Your image horizontal pixel size is too small.\nSetting "
                "recommended lpi factor value to 1",
                "Input error: lpi factor must be at least 1; 0.5 was entered"}));
  EXPECT_TRUE(same_views(original));
  // The picture keeps the 60 lpi set above and its old aspect: a refused form writes nothing back.
  EXPECT_EQ(*data().picture.lpi, 60);
  EXPECT_EQ(data().picture.PAR, before.PAR);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_TRUE(shows_the_sequence_alone(data()));
}

// ------------------------------------------------------- Adjust brightness/contrast

class EnhanceTool : public ImageEdit {};

// The same settings are checked twice: on a thumbnail while the panel is open, and on the
// full-size views after Set.
TEST_F(EnhanceTool, SlidersPreviewAndSetAsTheCore) {
  import(testing_support::varied_views(3, 120, 80));
  // Made before the tool starts, because the handler compares with them while it runs; 1 is the
  // pixel aspect of an import that gives none.
  const imaging::Sequence thumbnails = panel_thumbnails(1);
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(settle_until([&] { return previews(frame, thumbnails[0]); })) << "view 1, unchanged";
    // A page key moves a slider by 10 and both start at 100, so 5 pages up give 150 and 3 down
    // give 70. The domain function takes these as the factors 1.5 and 0.7.
    press(frame, "brightness", Qt::Key_PageUp, 5);  // 150
    press(frame, "contrast", Qt::Key_PageDown, 3);  // 70
    press(frame, "image", Qt::Key_Right, 1);        // view 2
    EXPECT_EQ(frame->findChild<QLabel*>("brightness_value")->text(), "150");
    // A pixel for every position of the 0–200 sliders, however small the preview.
    EXPECT_GT(frame->findChild<QSlider*>("brightness")->width(), 200);
    EXPECT_GT(frame->findChild<QSlider*>("contrast")->width(), 200);
    const imaging::Image expected = lenticular::enhance_view(thumbnails[1], {1.5, 0.7});
    EXPECT_TRUE(settle_until([&] { return previews(frame, expected); }));
    button(frame, "Set")->click();
  });
  app::run_tool(data(), "Adjust brightness/contrast");

  EXPECT_TRUE(same_views(lenticular::enhance_sequence(original, {1.5, 0.7})));
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Enhanced"}));
  EXPECT_TRUE(data().history.unsaved());
  EXPECT_NE(testing_support::read_file(data().logfile).find(" - Adjust brightness/contrast tool launched\n"),
            std::string::npos);

  // The original views keep the imported pixels, and "View original sequence" shows them.
  EXPECT_EQ(*data().imseq.im, original);
  app::run_tool(data(), "View original sequence");
  const auto* viewer = data().bc->findChild<app::SeqWithSlider*>();
  ASSERT_NE(viewer, nullptr);
  const lenticular::ViewerRoom room = lenticular::viewer_room(data().bc->canvas_width(), data().bc->canvas_height());
  // The expected thumbnails come from `original` and the same room, so a viewer showing the
  // enhanced views would fail here.
  EXPECT_EQ(viewer->thumbnails, lenticular::get_thumbnails_window(original, room.width, room.height, 1).images);

  app::run_tool(data(), "Undo");
  EXPECT_TRUE(same_views(original));
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
}

TEST_F(EnhanceTool, CancelLeavesTheSequence) {
  import(testing_support::varied_views(2, 60, 40), "0.5");
  // The preview shows the views in their true shape, as the viewer does.
  const imaging::Sequence thumbnails = panel_thumbnails(0.5);
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(settle_until([&] { return previews(frame, thumbnails[0]); }));
    // End sends the slider to its maximum, so that Cancel has a real change to discard.
    press(frame, "brightness", Qt::Key_End, 1);
    button(frame, "Help")->click();
    // Help opens a text window while the panel stays open, as the Cancel that follows still needs
    // it.
    EXPECT_EQ(testing_support::text_windows(data()).size(), 1u);
    button(frame, "Cancel")->click();
  });
  app::run_tool(data(), "Adjust brightness/contrast");
  EXPECT_TRUE(same_views(original));
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  // A cancelled panel must not mark the session as changed, as Set does in the test above.
  EXPECT_FALSE(data().history.unsaved());
  EXPECT_TRUE(shows_the_sequence_alone(data()));
}

// ------------------------------------------------------------------------ de-Ghost

class DeghostTool : public ImageEdit {};

// The panel previews the simulated print but Set stores the corrected views, so the checks inside
// the handler use `simulated` and the one after the tool uses `corrected`, with the same
// coefficient and final levels.
TEST_F(DeghostTool, LevelsPreviewTheSimulatedPrintAndSetTheCorrection) {
  import(testing_support::varied_views(4, 90, 60), "0.5");
  data().preferences.gamma = 0.1;
  const imaging::Sequence thumbnails = panel_thumbnails(0.5);  // shown with the picture's PAR
  // 4 is the number of views and 0.1 the coefficient just put into the preferences, which must be
  // set before the tool starts for its preview to agree with this matrix.
  const Eigen::MatrixXd gm = lenticular::calc_gm(4, 0.1);
  act(data(), [&](QWidget* frame) {
    EXPECT_EQ(frame->findChild<QSlider*>("black")->value(), 0);
    EXPECT_EQ(frame->findChild<QSlider*>("white")->value(), 250);
    EXPECT_TRUE(settle_until(
        [&] { return previews(frame, lenticular::compute_corrected(gm, thumbnails, 0, 250).simulated[0]); }));
    // Pages of 10 again: 0 + 2 x 10 = 20 and 250 - 2 x 10 = 230. End then goes to the last of the
    // four views, which is index 3 below.
    press(frame, "black", Qt::Key_PageUp, 2);    // 20
    press(frame, "white", Qt::Key_PageDown, 2);  // 230
    press(frame, "image", Qt::Key_End, 1);       // view 4
    const imaging::Image expected =
        std::move(lenticular::compute_corrected(gm, thumbnails, 20, 230).simulated[3]);
    EXPECT_TRUE(settle_until([&] { return previews(frame, expected); }));
    button(frame, "Set")->click();
  });
  app::run_tool(data(), "de-Ghost");

  EXPECT_TRUE(same_views(lenticular::deghost_sequence(original, {0.1, 20, 230}).corrected));
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "de-Ghosted"}));
  app::run_tool(data(), "Undo");
  EXPECT_TRUE(same_views(original));
}

TEST_F(DeghostTool, CancelAndAnUnusableCoefficient) {
  import(testing_support::varied_views(3, 60, 40));
  messages();
  act(data(), [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data(), "de-Ghost");
  EXPECT_TRUE(same_views(original));
  EXPECT_TRUE(shows_the_sequence_alone(data()));

  // A coefficient written into the preferences file by hand is read without a range check.
  data().preferences.gamma = 0.3;
  // No handler is given: the tool must refuse 0.3 before it opens a panel, which nothing here
  // would answer.
  app::run_tool(data(), "de-Ghost");
  const std::vector<std::string> shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  // rfind() from position 0 can match only at the start, so this checks the beginning of the
  // message and leaves the limits it states open.
  EXPECT_EQ(shown[0].rfind("Error: The de-ghosting coefficient g must be", 0), 0u) << shown[0];
  EXPECT_TRUE(same_views(original));
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_TRUE(shows_the_sequence_alone(data()));
}

// ---------------------------------------------------------------- Correct keystone

class KeystoneTool : public ImageEdit {
 protected:
  // Gives the form a complete set of values in which only the amplitude varies, so that a refusal
  // can be put down to it. Submit or Cancel is left to the caller.
  void fill(QWidget* frame, const QString& amplitude) {
    type(frame, "cfl", "36");
    type(frame, "angamp", amplitude);
    type(frame, "film_width", "36");
    type(frame, "film_height", "24");
    radio(frame, "Horizontal")->click();
  }
};

TEST_F(KeystoneTool, RectifiesCropsAndRestoresThePixelAspect) {
  import(testing_support::varied_views(3, 160, 120), "0.5");
  act(data(), [&](QWidget* frame) {
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, "Keystone settings"), nullptr);
    fill(frame, "10");
    button(frame, "Submit")->click();
  });
  // What the work area shows while the views are rectified.
  QString stage;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The work area may be empty or hold the form, so the label is read only beside a progress
    // bar; `stage` keeps the last text seen.
    if (QFrame* frame = data().bc->frame(); frame && frame->findChild<QProgressBar*>())
      stage = frame->findChild<QLabel*>()->text();
  });
  // With an interval of 0 the timer fires whenever the event loop has nothing else to do, which
  // catches a window that is up only briefly. This works only as long as the tool lets events run
  // while it rectifies.
  watch.start(0);
  app::run_tool(data(), "Correct keystone");
  watch.stop();
  EXPECT_EQ(stage, "Rectifying...");

  lenticular::KeystoneSettings settings;
  settings.cfl = 36;
  settings.angamp = 10;
  settings.film_width = 36;
  settings.film_height = 24;
  settings.fitting = lenticular::KeystoneFitting::horizontal;
  const lenticular::KeystoneResult expected =
      lenticular::correct_keystone(original, settings, lenticular::PixelAspect::decimal(0.5));
  EXPECT_TRUE(same_views(expected.views));
  EXPECT_EQ(data().picture.PAR, expected.PAR);
  // The views began 160 pixels wide. The comparison above would also pass if the tool and the
  // domain function both did nothing; this one would not.
  EXPECT_NE(data().active_seq.front().width(), 160);  // cropped
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Keystone corrected"}));
  const std::string log = testing_support::read_file(data().logfile);
  EXPECT_NE(log.find(" - Keystone correction tool launched\n"), std::string::npos);
  EXPECT_NE(log.find(" - Keystone submitted\n"), std::string::npos);

  app::run_tool(data(), "Undo");
  EXPECT_TRUE(same_views(original));
  // The 0.5 came with the import, so Undo must restore it and not fall back to a default aspect.
  EXPECT_EQ(data().picture.PAR.value, 0.5);
}

TEST_F(KeystoneTool, CancelAndRefusedValuesLeaveTheSequence) {
  import(testing_support::varied_views(3, 80, 60));
  messages();
  struct Case {
    QString amplitude;  // empty: the form is cancelled
    std::string message;
  };
  const Case cases[] = {
      {"", ""},
      {"200", "Input error: Rendering angle amplitude (degrees) must be between 0 and 180; 200 was entered"},
      // Within the form's range but beyond what the camera model can take.
      {"95", "Input error: The rendering angle amplitude must be at least 0 and below 90 degrees, not 95.0"},
  };
  for (const Case& c : cases) {
    act(data(), [&](QWidget* frame) {
      // The cancelled case still types a valid 10, so it is Cancel that keeps the sequence
      // unchanged, not an unusable value.
      fill(frame, c.amplitude.isEmpty() ? "10" : c.amplitude);
      if (!c.amplitude.isEmpty()) {
        button(frame, "Submit")->click();
        ASSERT_TRUE(data().waits.waiting(frame)) << "refused: the form stays";
      }
      // The refused cases need this as well: their form is still waiting, and the tool ends only
      // when it is closed.
      button(frame, "Cancel")->click();
    });
    app::run_tool(data(), "Correct keystone");
    // Emptied in each round, so that one case's message is not counted against the next.
    const std::vector<std::string> shown = messages();
    if (c.message.empty())
      EXPECT_TRUE(shown.empty());
    else
      EXPECT_EQ(shown, std::vector<std::string>{c.message});
    EXPECT_TRUE(same_views(original)) << c.amplitude.toStdString();
    EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
    EXPECT_TRUE(shows_the_sequence_alone(data())) << c.amplitude.toStdString();
  }
}

}  // namespace
