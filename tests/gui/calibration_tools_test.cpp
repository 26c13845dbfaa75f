// SPDX-License-Identifier: GPL-3.0-or-later
// The lens and printer test tools as a user drives them: forms filled and submitted, the
// messages shown, the pattern saved from the viewer (its file must equal what the core
// makes from the same settings, at the densities entered), the calculators answering
// keystrokes, the analysis table, and every way of stopping that leaves the session as it
// was.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <map>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "app/text_window.h"
#include "app/tool_registry.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/imported_views.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "lenticular/calibration/ghost_pattern.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/calibration/printer_analysis.h"
#include "lenticular/calibration/printer_pattern.h"
#include "lenticular/settings/preferences.h"
#include "support/batch_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;
using Entries = std::map<QString, QString>;

// Shared base for the tool tests. The helpers queue answers in the order the tool will ask for
// them; nothing happens until app::run_tool runs and shows each frame in turn.
class CalibrationTools : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return fs::path(s.dir.path().toStdString()) / name; }

  /// Queues the form: entries typed, radio buttons clicked, then `closing` pressed.
  void fill_form(const Entries& entries, const QStringList& radios = {}, const QString& closing = "Submit") {
    // Everything is captured by value because the callback runs after this function has returned.
    // Entries are found by object name, and fields not listed keep what the form put there.
    act(s.data(), [=](QWidget* frame) {
      for (const auto& [key, text] : entries) {
        auto* entry = frame->findChild<QLineEdit*>(key);
        ASSERT_NE(entry, nullptr) << key.toStdString();
        entry->setText(text);
      }
      for (const QString& choice : radios) radio(frame, choice)->click();
      button(frame, closing)->click();
    });
  }
  /// Queues the viewer's save button, answering its dialog with `file` ("" cancels it).
  void save_from_viewer(const QString& save_button, const fs::path& file) {
    // The path is set just before the click because the click itself opens the dialog. `this` is
    // captured for the dialogs, so the fixture must outlive the queued callback, which it does
    // within a test.
    act(s.data(), [=, this](QWidget* frame) {
      s.dialogs().answer_path(QString::fromStdString(file.string()));
      button(frame, save_button)->click();
    });
  }
  // Takes in every recorded dialog, file dialogs as well as messages, in the order shown.
  // Comparing the whole list therefore also proves that nothing else was asked.
  QStringList titles() {
    QStringList list;
    for (const auto& shown : s.dialogs().shown) list << shown.title;
    return list;
  }
  std::vector<QFrame*> frames() { return s.data().bc->frames(); }

  TempSession s;
};

/// n grey views of 40 × 30.
imaging::Sequence views(int n) {
  // Only the number of views matters to the tests that use these; the pixels are never looked at.
  imaging::Sequence seq;
  for (int i = 0; i < n; ++i) seq.emplace_back(40, 30, imaging::Mode::L);
  return seq;
}

// A failed ASSERT leaves only this helper; the test that called it goes on.
void expect_densities(const imaging::ImageFile& file, double x, double y) {
  ASSERT_TRUE(file.resolution);
  // TIFF holds the densities as rationals of single precision.
  EXPECT_NEAR(file.resolution->x_dpi, x, 1e-4);
  EXPECT_NEAR(file.resolution->y_dpi, y, 1e-4);
}

// ---- Calibrate ------------------------------------------------------------------------

TEST_F(CalibrationTools, CalibrateNotesFirstThenShowsAndSavesThePattern) {
  app::Data& data = s.data();
  data.preferences.Warp_interpolation = 0;  // reaches the warp
  const fs::path out = path("pitch.tif");
  fill_form({{"ppi", "100"},
             {"patternw", "200"},
             {"patternh", "10"},
             {"marginh", "3"},
             {"center_lpi", "10"},
             {"scale", "0.5"},
             {"comment", "sheet 7"}},
            {"Dark", "Edge"});
  // Queued second, so it meets the viewer that follows the submitted form.
  save_from_viewer("Save calibration pattern", out);
  app::run_tool(data, "Calibrate");

  // The note about the height comes before any work, then the save.
  ASSERT_EQ(titles(), (QStringList{"Note", "Save calibration pattern", "Save"}));
  EXPECT_EQ(s.dialogs().shown[0].text, "Pattern height too small. Increasing to 33.0 mm.");
  EXPECT_EQ(s.dialogs().shown[2].text.toStdString(), "Calibration pattern saved as " + out.filename().string());

  // patternh stays at the typed 10, not the 33 of the note: make_pitch_pattern has to reach the
  // same image from the value as entered.
  lenticular::PitchPatternSettings settings;
  settings.ppi = 100;
  settings.patternw = 200;
  settings.patternh = 10;
  settings.marginh = 3;
  settings.center_lpi = 10;
  settings.scale = 0.5;
  settings.comment = "sheet 7";
  settings.theme = lenticular::PitchTheme::dark;
  settings.mode = lenticular::PitchMode::edge;
  settings.warp_interpolation = 0;
  const imaging::ImageFile file = imaging::read_image(out);
  // Compared by pixels after reading the file back, so both the settings passed on and the writing
  // of the TIFF are covered.
  EXPECT_TRUE(file.image == lenticular::make_pitch_pattern(settings).image);
  expect_densities(file, 100, 100);
  EXPECT_EQ(*data.hppi, 100);
  EXPECT_EQ(*data.vppi, 100);
  // Listed among the outputs with its file; the history has no step.
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Calibration pattern", out}}));
  EXPECT_TRUE(data.history.empty());
  EXPECT_TRUE(frames().empty());  // the viewer closed; no active sequence to show
  ASSERT_TRUE(data.current_job);
  EXPECT_EQ(data.current_job->softname(), "Calibrate");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this heading.
  EXPECT_EQ(data.current_job->model().settings_display().rfind("Calibrate settings%", 0), 0u);
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Calibrate launched\n"), std::string::npos);
}

// ---- Printer resolution pattern -------------------------------------------------------

TEST_F(CalibrationTools, PrinterPatternIsShownUnscaledAndSavedAtThePrintingDensity) {
  app::Data& data = s.data();
  const fs::path out = path("printer.tif");
  fill_form({{"pden", "300"}, {"lpic", "20"}, {"max_nim", "10"}, {"nim_increment", "2"}});
  // The four numbers follow the order of the entries above: density, lpic, largest number of
  // images, increment. It is made before the run because the callback needs its shape.
  const imaging::Image expected = lenticular::make_printer_pattern({300, 20, 10, 2});
  act(data, [&](QWidget* frame) {
    // Equal densities: the viewer keeps the pattern's shape.
    auto* viewer = qobject_cast<app::SeqWithSlider*>(frame);
    ASSERT_NE(viewer, nullptr);
    // The height must follow from the width by the pattern's own proportions; one pixel of
    // difference is allowed for rounding to whole pixels.
    EXPECT_NEAR(viewer->canvas_height, viewer->canvas_width * expected.height() / double(expected.width()),
                1);
    s.dialogs().answer_path(QString::fromStdString(out.string()));
    button(frame, "Save printer pattern")->click();
  });
  app::run_tool(data, "Printer resolution pattern");

  EXPECT_EQ(titles(), (QStringList{"Save printer pattern", "Save"}));
  const imaging::ImageFile file = imaging::read_image(out);
  EXPECT_TRUE(file.image == expected);
  expect_densities(file, 300, 300);
  EXPECT_EQ(*data.hppi, 300);
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Printer pattern", out}}));
  EXPECT_EQ(data.current_job->model().settings_display().rfind("Make test pattern settings%", 0), 0u);
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Printer resolution pattern launched\n"),
            std::string::npos);
}

// ---- Analyse printer ------------------------------------------------------------------

/// A perfect "scan" of the 300 ppi pattern at 300 ppi, cut one pixel outside the band area.
imaging::Image printer_scan() {
  const lenticular::PrinterPatternLayout layout = lenticular::printer_pattern_layout({300, 20, 10, 2});
  const imaging::Image print = lenticular::make_printer_pattern({300, 20, 10, 2});
  // Starts one pixel before the area and adds 2 to its size, which leaves a border of one pixel on
  // each side. With an offset of 10 and a width of 100 the cut would run from 9 to 111, 102 pixels
  // wide. The same offset serves both directions.
  const int x0 = layout.area_offset - 1;
  return imaging::crop(print, {x0, x0, x0 + layout.bands.widthp + 2, x0 + layout.bands.heightp + 2});
}

// Reads the table back as text so that it can be compared in one go. An item that is missing or is
// not a label adds no cell, so such a row comes out shorter and the comparison fails.
QStringList table_rows(QWidget* frame) {
  QStringList rows;
  auto* grid = qobject_cast<QGridLayout*>(frame->layout());
  if (!grid) return rows;
  // Leaves out the first grid row and the last; what remains is the column headings followed by
  // the grades.
  for (int r = 1; r < grid->rowCount() - 1; ++r) {
    QStringList cells;
    for (int c = 0; c < 3; ++c)
      if (QLayoutItem* item = grid->itemAtPosition(r, c))
        if (auto* label = qobject_cast<QLabel*>(item->widget())) cells << label->text();
    rows << cells.join(" | ");
  }
  return rows;
}

TEST_F(CalibrationTools, AnalysisShowsTheCoresTableAndTouchesNoSequence) {
  app::Data& data = s.data();
  // Two steps, never saved, stand for work in progress. The analysis must leave the steps, the
  // unsaved state and the active views alone, which the end of the test checks.
  data.history.start(testing_support::session_state(views(1), "Imported"));
  data.history.record(testing_support::session_state(views(2), "Cropped"));
  data.active_seq = views(2);
  const fs::path scan = path("scan_01.tif");
  imaging::write_image(scan, printer_scan(), imaging::Resolution{300, 300});
  // The settings come from a file, as korvane-batch analyse-printer --settings takes them.
  testing_support::write_file(path("analysis.txt"),
                              "Scanning density (1/inch):300\nPrinting density (1/inch):300\n");
  act(data, [&](QWidget* frame) {
    // Two dialogs open from one form, the settings file and then the scan. Each gets its answer
    // right before the click that opens it, so the answers cannot be swapped.
    s.dialogs().answer_path(QString::fromStdString(path("analysis.txt").string()));
    button(frame, "Open settings")->click();
    s.dialogs().answer_path(QString::fromStdString(scan.string()));
    button(frame, "Submit")->click();
  });
  app::run_tool(data, "Analyse printer");

  EXPECT_EQ(titles(), (QStringList{"Open Printer analysis settings", "Open scan"}));
  EXPECT_EQ(data.paths["in"], scan.string());
  // run_tool has returned and the table is still up, so it can be examined directly, without a
  // queued callback.
  ASSERT_EQ(frames().size(), 1u);
  QFrame* table = frames()[0];
  EXPECT_EQ(table->findChild<QLabel*>("scan_name")->text(), "scan_01");
  QStringList expected{"No. of images | Extinction | Grade"};
  // The expected rows come from the core's analysis of the same file, so the test checks that the
  // tool shows those results faithfully, not the grading itself.
  for (const lenticular::BandGrade& row : lenticular::analyse_printer_scan_file(scan, {300, 300}).rows) {
    const std::vector<std::string> cells = lenticular::analysis_table_cells(row);
    expected << QString::fromStdString(cells[0] + " | " + cells[1] + " | " + cells[2]);
  }
  // The headings and five bands, in keeping with at most 10 images in steps of 2. Without this
  // check two tables lacking the same rows would still agree.
  EXPECT_EQ(expected.size(), 6);
  EXPECT_EQ(table_rows(table), expected);

  EXPECT_EQ(data.active_seq.size(), 2u);
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Cropped"}));
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_EQ(testing_support::output_names(data), QStringList{"Printer analysis"});
  EXPECT_EQ(data.current_job->model().settings_display().rfind("Printer pattern analysis settings%", 0), 0u);
  // The table gives the work area back to the views.
  button(table, "OK")->click();
  // Qt carries out deleteLater only when deferred deletions are handled, and no event loop is
  // running here. Sending them by hand removes the closed panel before the work area is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data));
}

// Each case opens a different file from the same form with both densities at 300. The frame put up
// beforehand must survive every case, and no result table may appear.
TEST_F(CalibrationTools, ScansThatCannotBeAnalysedGetOneMessageAndLeaveTheWorkArea) {
  app::Data& data = s.data();
  imaging::write_image(path("small.tif"), imaging::Image(50, 50, imaging::Mode::L, imaging::white),
                       imaging::Resolution{300, 300});
  // The same pixels that can be analysed, but labelled 600 pixels per inch, so the density is the
  // only thing wrong.
  imaging::write_image(path("at600.tif"), printer_scan(), imaging::Resolution{600, 600});
  testing_support::write_file(path("text.tif"), "not an image");
  struct Case {
    std::string scan;
    QString title, text;
  };
  // An empty scan name means that the file dialog is cancelled, and the empty title that goes with
  // it selects the branch expecting no message.
  const Case cases[] = {
      {"text.tif", "Scan error", "Cannot read"},
      {"small.tif", "Scan error", "Scan is too small for the pattern: it is 50 × 50 pixels"},
      {"at600.tif", "Scan error",
       "The scan was made at 600.0 pixels per inch, not at the scanning density of 300.0 entered"},
      {"", "", ""},  // the open dialog cancelled
  };
  data.bc->get_frame();  // whatever the work area showed stays
  for (const Case& c : cases) {
    // Emptied for each case, so that the titles compared below belong to this run alone.
    s.dialogs().shown.clear();
    fill_form({{"sden", "300"}, {"pden", "300"}});
    s.dialogs().answer_path(c.scan.empty() ? QString() : QString::fromStdString(path(c.scan).string()));
    app::run_tool(data, "Analyse printer");
    if (c.title.isEmpty()) {
      EXPECT_EQ(titles(), QStringList{"Open scan"});
    } else {
      ASSERT_EQ(titles(), (QStringList{"Open scan", c.title})) << c.scan;
      // Only the start of the text is fixed; what follows it may change without breaking the test.
      EXPECT_TRUE(s.dialogs().shown[1].text.startsWith(c.text)) << s.dialogs().shown[1].text.toStdString();
    }
    EXPECT_EQ(frames().size(), 1u) << c.scan;
    // The label scan_name belongs to the result table, so its absence shows that the one frame
    // left is not a new table.
    EXPECT_EQ(frames()[0]->findChild<QLabel*>("scan_name"), nullptr) << c.scan;
  }
}

// ---- de-Ghost pattern -----------------------------------------------------------------

TEST_F(CalibrationTools, GhostPatternWarnsThenGoesToTheInterlaceTool) {
  app::Data& data = s.data();
  // The imported sequence's folder says right to left; the pattern is left to right all
  // the same, and nothing asks about it.
  const fs::path folder = path("shoot");
  fs::create_directories(folder);
  testing_support::write_file(folder / "RL.txt", "");
  // Points the session at the folder with RL.txt. The path is compared again at the end, since
  // making the pattern must not replace the imported sequence's folder.
  data.imseq.seqpath = folder;
  const fs::path out = path("ghost.tif");
  fill_form({{"hppi", "720"}, {"vppi", "80"}, {"lpic", "40"}, {"nsp", "9"}}, {"White on black"});
  save_from_viewer("Save ghost pattern", out);
  app::run_tool(data, "de-Ghost pattern");

  ASSERT_EQ(titles(), (QStringList{"Warning", "Save ghost pattern", "Save"}));
  EXPECT_EQ(s.dialogs().shown[0].text,
            "Number of g values reduced to 7 in order not to exceed the maximum g value of 0.2");
  // nsp is 9 as typed although the warning speaks of 7: make_deghost_pattern is given the raw
  // value, just as the form had it.
  lenticular::GhostPatternSettings settings;
  settings.hppi = 720;
  settings.vppi = 80;
  settings.lpic = 40;
  settings.nsp = 9;
  settings.type = lenticular::GhostPatternType::WOB;
  // The resize filter is taken from the session's preferences, as the saved file must match what
  // the tool makes under them.
  const lenticular::InterlacedPrint expected = lenticular::interlace_ghost_pattern(
      lenticular::make_deghost_pattern(settings), lenticular::resize_filter(data.preferences));
  const imaging::ImageFile file = imaging::read_image(out);
  EXPECT_TRUE(file.image == expected.image);
  expect_densities(file, 720, expected.resolution.y_dpi);
  // 222.25 / 25.4 is 8.75 inches, and 718 lines over that length give about 82.06 per inch, not
  // the 80 entered. This is why the file's vertical density is checked against the print's own
  // resolution.
  EXPECT_DOUBLE_EQ(expected.resolution.y_dpi, 718 / (222.25 / 25.4));
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Pattern generated", out}}));
  EXPECT_TRUE(data.history.empty());
  EXPECT_FALSE(data.Korvane);
  EXPECT_EQ(data.imseq.seqpath, folder);
  EXPECT_EQ(data.current_job->softname(), "Ghost pattern");
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Ghost pattern submitted\n"), std::string::npos);
}

// ---- checks and cancelling, every tool --------------------------------------------------

// The checks ran after the form had closed, so "Printing density must be at least 161 ppi"
// dropped all five typed fields; they run while the form is open now.
TEST_F(CalibrationTools, ChecksKeepTheFormBeforeAnyWorkWithOneMessage) {
  app::Data& data = s.data();
  struct Case {
    QString tool;
    Entries entries;
    QString title, text;
  };
  // Base entries for each tool, incomplete or harmless by themselves; each case adds or replaces
  // just the values that bring about its message.
  const Entries pitch{{"patternw", "200"}, {"patternh", "50"}, {"center_lpi", "40"}};
  const Entries printer{{"lpic", "20"}, {"max_nim", "10"}, {"nim_increment", "2"}};
  const Entries ghost{{"hppi", "720"}, {"vppi", "80"}, {"lpic", "40"}};
  // Takes the base map by value, so the shared one stays as it is. insert_or_assign replaces a key
  // that is already there: max_nim goes from 10 to 1 in one case, where plain insert would have
  // kept the 10.
  auto with = [](Entries entries, const Entries& more) {
    for (const auto& [key, text] : more) entries.insert_or_assign(key, text);
    return entries;
  };
  const Case cases[] = {
      {"Calibrate", with(pitch, {{"ppi", "100"}}), "Error", "Printing density must be at least 161 ppi"},
      {"Calibrate", with(pitch, {{"ppi", "600"}, {"scale", "0.0005"}}), "Error", "Scale is too small"},
      {"Calibrate", with(pitch, {{"ppi", "10000000"}, {"center_lpi", "10"}}), "Input error",
       "Calibration pattern would be"},
      {"Printer resolution pattern", with(printer, {{"pden", "300"}, {"max_nim", "1"}}), "Input error",
       "Maximal number of images must be at least 2"},
      {"Printer resolution pattern", with(printer, {{"pden", "10000000"}}), "Input error",
       "Printer resolution pattern would be"},
      {"de-Ghost pattern", with(ghost, {{"gmin", "0.5"}}), "Input error",
       "Minimum g value must not exceed the maximum g value of 0.2"},
      {"de-Ghost pattern", with(ghost, {{"vppi", "1000000"}}), "Input error", "De-ghost pattern would be"},
  };
  // Gives the work area something to return to after each cancelled form.
  data.active_seq = views(2);
  for (const Case& c : cases) {
    s.dialogs().shown.clear();
    // Capturing by reference is fine here because run_tool is called, and the callback used up,
    // within the same pass of the loop.
    act(data, [&](QWidget* frame) {
      for (const auto& [key, text] : c.entries) frame->findChild<QLineEdit*>(key)->setText(text);
      button(frame, "Submit")->click();
      // Still waiting after Submit means that the form was not accepted.
      ASSERT_TRUE(data.waits.waiting(frame)) << c.text.toStdString();
      for (const auto& [key, text] : c.entries) EXPECT_EQ(frame->findChild<QLineEdit*>(key)->text(), text);
      // The refused form stays open, so run_tool would not return without this.
      button(frame, "Cancel")->click();
    });
    app::run_tool(data, c.tool);
    ASSERT_EQ(s.dialogs().shown.size(), 1u) << c.text.toStdString();
    EXPECT_EQ(s.dialogs().shown[0].title, c.title);
    EXPECT_TRUE(s.dialogs().shown[0].text.startsWith(c.text)) << s.dialogs().shown[0].text.toStdString();
    EXPECT_TRUE(data.outputs.empty());
    EXPECT_FALSE(data.hppi);
    EXPECT_FALSE(data.Korvane);
    // The work area shows the active sequence again, nothing of the tool.
    for (QFrame* frame : frames()) EXPECT_EQ(frame->findChild<QLineEdit*>(), nullptr) << c.text.toStdString();
  }
}

// Cancels first at the form of every tool, then at the pattern viewer, then in the save dialog.
// The first leaves nothing at all; the later two still list the pattern that was shown, with an
// empty path.
TEST_F(CalibrationTools, CancellingAtEveryStepChangesNothingElse) {
  app::Data& data = s.data();
  data.active_seq = views(2);
  for (const char* tool : {"Calibrate", "Printer resolution pattern", "Analyse printer", "de-Ghost pattern"}) {
    fill_form({}, {}, "Cancel");
    app::run_tool(data, tool);
    EXPECT_TRUE(s.dialogs().shown.empty()) << tool;
    EXPECT_TRUE(data.outputs.empty()) << tool;
    EXPECT_TRUE(data.history.empty()) << tool;
  }
  // Checked after the loop, as no cancelled form may have set a density.
  EXPECT_FALSE(data.hppi);

  // The pattern viewer's "Cancel", and its save dialog cancelled: no file, the active
  // sequence shown again.
  fill_form({{"pden", "300"}, {"lpic", "20"}, {"max_nim", "4"}, {"nim_increment", "1"}});
  // Meets the viewer, not the form: the form was submitted by the callback queued before it.
  act(data, [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data, "Printer resolution pattern");
  fill_form(
      {{"ppi", "100"}, {"patternw", "200"}, {"patternh", "50"}, {"center_lpi", "10"}, {"scale", "0.5"}});
  save_from_viewer("Save calibration pattern", "");
  app::run_tool(data, "Calibrate");
  // One title for both runs: the viewer's Cancel opened no dialog, and the cancelled save dialog
  // was not followed by a "Save" message.
  EXPECT_EQ(titles(), QStringList{"Save calibration pattern"});
  ASSERT_EQ(frames().size(), 1u);
  // Two views in the viewer means the active sequence; this is how it is told apart from the
  // pattern.
  EXPECT_EQ(frames()[0]->findChild<app::SeqWithSlider*>()->tk_seq.size(), 2u);
  // Both patterns were made and shown, neither written.
  EXPECT_EQ(data.outputs,
            (std::vector<lenticular::Output>{{"Printer pattern", {}}, {"Calibration pattern", {}}}));
}

// ---- settings files ------------------------------------------------------------------

TEST_F(CalibrationTools, SettingsSavedFromTheFormsRunInKorvaneBatch) {
  // Closes the circle from form to settings file to batch command to image, and compares that
  // image with what the core makes from settings built directly.
  app::Data& data = s.data();
  data.preferences.Length_units = "inch";  // the batch command reads the inch labels too
  lenticular::PitchPatternSettings pitch;
  pitch.ppi = 100;
  // The core takes millimetres while the form is filled in inches: 7.87 in is 199.898 mm. The
  // conversion is written out so that the value agrees with the two decimals typed below.
  pitch.patternw = 7.87 * 25.4;
  pitch.patternh = 1.97 * 25.4;
  pitch.marginh = 0.12 * 25.4;
  pitch.center_lpi = 10;
  pitch.scale = 0.5;
  pitch.mode = lenticular::PitchMode::edge;
  lenticular::GhostPatternSettings ghost;
  ghost.hppi = 360;
  ghost.vppi = 60;
  ghost.lpic = 30;
  ghost.nim = 3;
  ghost.nsp = 3;
  struct Case {
    QString tool;
    Entries entries;
    QStringList radios;
    std::string command;
    imaging::Image expected;
  };
  // The expected images are built from the structures above or from the same literal numbers. A
  // change to a typed entry therefore has to be made in both places, allowing for the inches.
  const Case cases[] = {
      {"Calibrate",
       {{"ppi", "100"},
        {"patternw", "7.87"},
        {"patternh", "1.97"},
        {"marginh", "0.12"},
        {"center_lpi", "10"},
        {"scale", "0.5"}},
       {"Edge"},
       "pitch-pattern",
       lenticular::make_pitch_pattern(pitch).image},
      {"Printer resolution pattern",
       {{"pden", "300"}, {"lpic", "20"}, {"max_nim", "6"}, {"nim_increment", "1"}},
       {},
       "printer-pattern",
       lenticular::make_printer_pattern({300, 20, 6, 1})},
      {"de-Ghost pattern",
       {{"hppi", "360"}, {"vppi", "60"}, {"lpic", "30"}, {"nim", "3"}, {"nsp", "3"}},
       {},
       "ghost-pattern",
       lenticular::interlace_ghost_pattern(lenticular::make_deghost_pattern(ghost), imaging::Filter::Bicubic)
           .image},
  };
  for (const Case& c : cases) {
    // Named after the command, so the cases do not overwrite each other's files.
    const fs::path settings = path(c.command + ".txt"), out = path(c.command + ".png");
    act(data, [&](QWidget* frame) {
      for (const auto& [key, text] : c.entries) frame->findChild<QLineEdit*>(key)->setText(text);
      for (const QString& choice : c.radios) radio(frame, choice)->click();
      // Set before "Save settings" is clicked, as that click opens the dialog.
      s.dialogs().answer_path(QString::fromStdString(settings.string()));
      button(frame, "Save settings")->click();
      // Only the settings file is wanted from the form; the pattern itself is left to the batch
      // command.
      button(frame, "Cancel")->click();
    });
    app::run_tool(data, c.tool);
    const test_support::BatchRun run =
        test_support::run_batch(c.command + " --settings " + settings.string() + " -o " + out.string());
    // The batch program's error text is printed on failure, and the test stops because there may
    // be no image to read.
    ASSERT_EQ(run.status, 0) << run.err;
    // PNG is lossless, so the pixels can be compared exactly.
    EXPECT_TRUE(imaging::read_image(out).image == c.expected) << c.command;
  }
}

// ---- the calculators ------------------------------------------------------------------

TEST_F(CalibrationTools, CalculatorsRecomputeOnEveryKeystroke) {
  app::Data& data = s.data();
  struct Step {
    QString entry;
    QString typed;  // replaces the entry's text, key by key ("" clears it)
    QStringList lines;
  };
  const QString invalid = "Enter valid numeric values in the fields to display results.";
  struct Calculator {
    const char* tool;
    QStringList initial;
    std::vector<Step> steps;
  };
  // The steps of a calculator build on each other, since nothing resets the fields between them.
  // That is why lpi goes back to 40 before t is changed, and dVoV back to 0.1 before V: each new
  // result then differs from the initial one by a single entry.
  const Calculator calculators[] = {
      {"Angles calculator",
       {"Viewing angle: 26.8 degrees", "Acceptance angle: 50.9 degrees"},
       {
           {"lpi", "20", {"Viewing angle: 50.9 degrees", "Acceptance angle: 87.2 degrees"}},
           {"lpi", "", {invalid, ""}},
           {"lpi", "40", {"Viewing angle: 26.8 degrees", "Acceptance angle: 50.9 degrees"}},
           {"t", "3", {"Viewing angle: 18.0 degrees", "Acceptance angle: 35.2 degrees"}},
           {"n", "1", {invalid, ""}},  // the acceptance angle divides by n − 1
           {"n", "1.6x", {invalid, ""}},
       }},
      {"Calibration calculator",
       {"Relative pitch change: 121.0 ppm"},
       {
           {"dVoV", "0.2", {"Relative pitch change: 222.0 ppm"}},
           {"dVoV", "0.1", {"Relative pitch change: 121.0 ppm"}},
           {"V", "500", {"Relative pitch change: 242.0 ppm"}},
           {"V", "0", {invalid}},
           {"n", "", {invalid}},
       }},
  };
  // The views on show come back when a calculator is done.
  data.history.start(testing_support::session_state(views(2), "Imported"));
  data.active_seq = views(2);
  for (const Calculator& calculator : calculators) {
    // No callback is queued: run_tool returns with the calculator still open, and the test works
    // on its panel directly.
    app::run_tool(data, calculator.tool);
    ASSERT_EQ(frames().size(), 1u);
    QFrame* panel = frames()[0];
    // Collects the labels result0, result1 and so on, until a number is not found. Unused lines
    // count as empty texts, so a calculator with two lines answers wrong input with the message
    // and "".
    auto lines = [panel] {
      QStringList texts;
      for (int i = 0; auto* label = panel->findChild<QLabel*>(QString("result%1").arg(i)); ++i)
        texts << label->text();
      return texts;
    };
    EXPECT_EQ(lines(), calculator.initial) << calculator.tool;
    for (const Step& step : calculator.steps) {
      auto* entry = panel->findChild<QLineEdit*>(step.entry);
      ASSERT_NE(entry, nullptr);
      // Select all and Backspace empty the field through key events, as a user would. An empty
      // `typed` then adds no key and leaves the field blank.
      entry->selectAll();
      QTest::keyClick(entry, Qt::Key_Backspace);
      QTest::keyClicks(entry, step.typed);
      EXPECT_EQ(lines(), step.lines) << calculator.tool << " " << step.entry.toStdString() << "="
                                     << step.typed.toStdString();
    }
    button(panel, "Help")->click();
    EXPECT_EQ(testing_support::text_windows(data).size(), 1u);
    // Closes the help window before the panel, so that the next calculator again counts a single
    // window.
    app::close_help_windows(data);
    button(panel, "Done")->click();
    // As in the analysis test, the closed panel goes only when deferred deletions are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(testing_support::shows_the_sequence_alone(data)) << calculator.tool;
  }
  EXPECT_TRUE(data.outputs.empty());
  EXPECT_TRUE(s.dialogs().shown.empty());
  // The calculators only compute: they make no job, and no output or dialog either.
  EXPECT_FALSE(data.current_job);
  const std::string log = testing_support::read_file(data.logfile);
  // Without its first letter the word matches with a capital or a small c, so neither spelling may
  // occur in the log.
  EXPECT_EQ(log.find("alculator"), std::string::npos) << log;
}

}  // namespace
