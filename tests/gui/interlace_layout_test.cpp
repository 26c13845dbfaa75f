// SPDX-License-Identifier: GPL-3.0-or-later
// The Interlace form's "Layout" group: it sits beside the other settings and the whole
// form fits a 1280 x 800 screen; a job set up there (horizontal lenses, bleed, marks,
// copies, gutter, sheet) is saved in a settings file that korvane-batch repeats to the
// pixel; a print with marks is written into the file asked first, and the window states
// its trim boxes and how it lies on the sheet; a sheet too small is refused before any
// work.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "imaging/io/image_text.h"
#include "lenticular/interlace/print_layout.h"
#include "support/batch_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::radio;

// Takes the Interlace form from its entries to a saved print, and checks what the window says,
// what the file holds and what the batch program makes of the same settings. The constructor opens
// a session on a screen of the given size and imports four small views, so a test begins with a
// sequence in place. Handlers given to act() and file names given to answer_path() are queued
// before the tool or click that needs them, and are used in the order given.
class InterlaceLayout : public ::testing::Test {
 protected:
  explicit InterlaceLayout(int screen_width = 1920, int screen_height = 1080)
      : session(fs::path(dir.path().toStdString()), screen_width, screen_height),
        folder(fs::path(dir.path().toStdString()) / "shoot") {
    fs::create_directories(folder);
    for (int i = 1; i <= 4; ++i) {
      // The pattern moves 3 pixels to the left from one view to the next and its values wrap at
      // 256, so the views differ: the first band of the top left pixel is 123 in view 1 and 246 in
      // view 2.
      imaging::Image view(48, 36, imaging::Mode::RGB);
      for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
          for (int b = 0; b < 3; ++b)
            view.at(x, y, b) = static_cast<std::uint8_t>((x + 3 * i) * 41 + y * 13 + b * 70);
      imaging::write_image(folder / ("view0" + std::to_string(i) + ".png"), view);
    }
    // Only the first file is named; the tool finds the others, as the 4 views in the saved lens
    // grid confirm in a later test.
    session.dialogs->answer_path(QString::fromStdString((folder / "view01.png").string()));
    app::run_tool(data(), "Import sequence");
  }
  app::Data& data() { return *session.data; }

  /// Fills the form: the print's settings, then the layout's.
  static void fill(QWidget* frame, const std::map<std::string, QString>& entries) {
    // Each key has to be the object name of an entry in the form. Entries that are not listed keep
    // the value the form gave them.
    for (const auto& [key, text] : entries) frame->findChild<QLineEdit*>(QString::fromStdString(key))->setText(text);
  }

  // The order of these members matters: session and folder are built from dir's path, and at the
  // end the session is destroyed before the directory is removed.
  QTemporaryDir dir;
  testing_support::Session session;
  fs::path folder;
};

class InterlaceLayoutSmallScreen : public InterlaceLayout {
 protected:
  // The size has to be passed on here, because the base constructor already opens the session and
  // imports into it.
  InterlaceLayoutSmallScreen() : InterlaceLayout(1280, 800) {}
};

const std::map<std::string, QString> print_entries{
    {"hppi", "300"}, {"lpi", "40"}, {"pictw", "20"}, {"picth", "20"}, {"marginh", "2"}};

}  // namespace

TEST_F(InterlaceLayoutSmallScreen, LayoutGroupSitsBesideTheSettingsAndTheFormFits) {
  act(data(), [&](QWidget* frame) {
    // Positions and scroll ranges are read below, so pending layout work has to be finished first.
    testing_support::settle();
    const auto* layout = frame->findChild<QGroupBox*>("section_Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->title(), "Layout");
    for (const char* key : {"bleed", "copiesw", "copiesh", "gutter", "sheetw", "sheeth"})
      EXPECT_TRUE(layout->isAncestorOf(frame->findChild<QLineEdit*>(key))) << key;
    EXPECT_TRUE(layout->isAncestorOf(radio(frame, "Horizontal (flip, animation)")));
    EXPECT_TRUE(layout->isAncestorOf(radio(frame, "Yes")));
    EXPECT_FALSE(layout->isAncestorOf(frame->findChild<QLineEdit*>("hppi")));
    // mapTo() gives the entry's place within the frame however deeply it is nested; the group must
    // start to the right of it.
    EXPECT_GT(layout->geometry().left(), frame->findChild<QLineEdit*>("hppi")->mapTo(frame, QPoint()).x());
    // Everything, "Submit" included, is in sight without scrolling.
    EXPECT_EQ(data().bc->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(data().bc->horizontalScrollBar()->maximum(), 0);
    // Only the form is of interest, and Cancel lets the tool end without a print.
    button(frame, "Cancel")->click();
  });
  app::run_tool(data(), "Interlace");
}

TEST_F(InterlaceLayout, JobWithALayoutIsRepeatedFromItsSettingsFileByTheBatch) {
  const fs::path settings = folder / "layout.txt";
  // Both prints are called card.tif and differ only in their folder: the slug carries the file's
  // name, so another name would change the pixels.
  const fs::path window_print = folder / "window" / "card.tif";
  const fs::path batch_print = folder / "batch" / "card.tif";
  fs::create_directories(window_print.parent_path());
  act(data(), [&](QWidget* frame) {
    fill(frame, print_entries);
    fill(frame, {{"bleed", "1"}, {"copiesw", "2"}, {"copiesh", "1"}, {"gutter", "3"}, {"sheetw", "120"},
                 {"sheeth", "80"}});
    radio(frame, "Horizontal (flip, animation)")->click();
    radio(frame, "Yes")->click();
    session.dialogs->answer_path(QString::fromStdString(settings.string()));
    // This click uses up the settings file's name queued just above, which leaves the next answer
    // for the print.
    button(frame, "Save settings")->click();
    // With marks the print names its file in its slug: the file is asked first.
    session.dialogs->answer_path(QString::fromStdString(window_print.string()));
    button(frame, "Submit")->click();
  });
  QString caption;
  act(data(), [&](QWidget* frame) {
    // Copied out here because the panel is gone once the tool has returned.
    caption = frame->findChild<QLabel*>("caption")->text();
    button(frame, "Close")->click();
  });
  app::run_tool(data(), "Interlace");

  const std::string saved = testing_support::read_file(settings);
  // The newline at the end makes each match exact: "Copies across:2" alone would also be found in
  // "Copies across:20".
  for (const char* line : {"Bleed (mm):1\n", "Copies across:2\n", "Copies down:1\n", "Gutter between copies (mm):3\n",
                           "Sheet width (mm):120\n", "Sheet height (mm):80\n", "Lens orientation:horizontal\n",
                           "Crop marks and slug:yes\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  ASSERT_TRUE(fs::exists(window_print));
  EXPECT_TRUE(caption.startsWith("Saved as " + QString::fromStdString(window_print.string()) + ": "))
      << caption.toStdString();
  EXPECT_TRUE(caption.contains("; trim boxes (left, top, right, bottom): ")) << caption.toStdString();
  EXPECT_TRUE(caption.contains("; the sheet of 120.0 x 80.0 mm holds the print (")) << caption.toStdString();

  // The command line gives only the settings file, the output and the first view, so the whole
  // layout has to come from the settings file.
  const test_support::BatchRun batch = test_support::run_batch(
      "interlace --settings " + settings.string() + " -o " + batch_print.string() + " " +
      (folder / "view01.png").string());
  ASSERT_EQ(batch.status, 0) << batch.err;
  const imaging::ImageFile from_window = imaging::read_image(window_print);
  const imaging::ImageFile from_batch = imaging::read_image(batch_print);
  EXPECT_TRUE(from_window.image == from_batch.image);
  EXPECT_EQ(from_window.resolution->x_dpi, from_batch.resolution->x_dpi);
  EXPECT_EQ(from_window.resolution->y_dpi, 300);  // horizontal lenses: the printer's density is vertical
  const auto grid = imaging::find_image_text(imaging::read_image_text(window_print), lenticular::lens_grid_key);
  // Two files that both lack the text would compare equal below, so its presence is checked first.
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid, imaging::find_image_text(imaging::read_image_text(batch_print), lenticular::lens_grid_key));
  EXPECT_EQ(lenticular::parse_lens_grid(*grid)->orientation, lenticular::LensOrientation::Horizontal);
}

TEST_F(InterlaceLayout, APrintWithoutMarksIsSavedWithItsLensGridAndASheetTooSmallIsRefused) {
  const fs::path out = folder / "print.png";
  QString caption;
  act(data(), [&](QWidget* frame) {
    fill(frame, print_entries);
    fill(frame, {{"copiesw", "2"}, {"copiesh", "2"}});
    button(frame, "Submit")->click();
  });
  act(data(), [&](QWidget* frame) {
    caption = frame->findChild<QLabel*>("caption")->text();
    // Without marks no file name is asked before the work; the print is saved from the panel, so
    // the answer is queued only here.
    session.dialogs->answer_path(QString::fromStdString(out.string()));
    button(frame, "Save interlace")->click();
  });
  app::run_tool(data(), "Interlace");
  EXPECT_TRUE(caption.contains("; trim boxes (left, top, right, bottom): ")) << caption.toStdString();
  const auto grid = imaging::find_image_text(imaging::read_image_text(out), lenticular::lens_grid_key);
  ASSERT_TRUE(grid);
  EXPECT_EQ(lenticular::parse_lens_grid(*grid)->views, 4);

  // Drops the dialogs of the first run, so that the count of 1 below covers the refused run alone.
  session.dialogs->shown.clear();
  // One handler is enough: three copies of 20 mm need at least 60 mm of a sheet 50 mm wide, so the
  // tool ends with its error and no panel follows.
  act(data(), [&](QWidget* frame) {
    fill(frame, print_entries);
    fill(frame, {{"copiesw", "3"}, {"sheetw", "50"}, {"sheeth", "50"}});
    button(frame, "Submit")->click();
  });
  app::run_tool(data(), "Interlace");
  ASSERT_EQ(session.dialogs->shown.size(), 1u);
  EXPECT_EQ(session.dialogs->shown[0].title, "Error");
  EXPECT_TRUE(session.dialogs->shown[0].text.startsWith("The print (")) << session.dialogs->shown[0].text.toStdString();
  EXPECT_TRUE(session.dialogs->shown[0].text.contains("does not fit the sheet of 50.0 x 50.0 mm; 1 x "))
      << session.dialogs->shown[0].text.toStdString();
  // The print of the first run is the only output; the refused one leaves no entry.
  EXPECT_EQ(data().outputs, (std::vector<lenticular::Output>{{"Interlaced", out}}));
}
