// SPDX-License-Identifier: GPL-3.0-or-later
// Every settings form of the window, driven as a user drives it: a refused value keeps the
// form with everything typed and changes nothing of the session, and every form's settings
// file opens in its korvane-batch command and back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <map>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_sequence.h"
#include "support/batch_run.h"
#include "support/test_images.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using Entries = std::map<QString, QString>;

/// A tool with a form: its menu item, a window it shows before the form (pressed with the
/// given button), and entries the form accepts.
struct FormTool {
  QString tool;
  QString before_form;
  Entries valid;
};

const FormTool tools[] = {
    {"Define picture", "", {}},
    {"Interlace", "", {{"hppi", "720"}}},
    {"Preview", "", {}},
    {"Make gif", "", {}},
    {"Calibrate", "", {{"ppi", "600"}, {"patternw", "200"}, {"patternh", "50"}, {"center_lpi", "40"}}},
    {"Printer resolution pattern", "", {{"pden", "600"}, {"lpic", "40"}, {"max_nim", "10"}, {"nim_increment", "2"}}},
    {"Analyse printer", "", {{"pden", "600"}}},
    {"de-Ghost pattern", "", {{"hppi", "720"}, {"vppi", "80"}, {"lpic", "40"}}},
    {"Compact", "", {{"nim_av", "2"}}},
    {"Interpolate", "", {{"n_int", "5"}}},
    {"Depth analysis", "", {{"Nr", "10"}, {"viewing_angle", "30"}}},
    {"Resize", "Submit", {}},
    {"Correct keystone", "", {{"cfl", "36"}, {"angamp", "10"}, {"film_width", "36"}, {"film_height", "24"}}},
    {"Edit preferences", "", {}},
};

/// One refused entry: the field, what is typed and the start of the message ("" when the
/// entry is not a number, so Submit stays disabled and nothing is said).
struct Bad {
  QString key;
  QString text;
  QString message;
};

const std::map<QString, std::vector<Bad>> bad_entries{
    {"Define picture",
     {{"picth", "5", "Picture height (mm) must be at least 10; 5 was entered"},
      {"lpi", "0", "Lens lpi value or pitch (1/inch) must be at least 5; 0 was entered"},
      {"pictw", "abc", ""},
      {"pictw", "", ""}}},
    {"Interlace",
     {{"lpi", "0", "Lens lpi value or pitch (1/inch) must be at least 5; 0 was entered"},
      {"hppi", "99.5", "Horizontal printing density (pixels/inch) must be at least 100; 99.5 was entered"},
      {"marginh", "-1", "Margin height (mm) must be at least 0; -1 was entered"},
      {"hppi", "1,5", ""}}},
    {"Preview", {{"pictw", "0", "Picture width (mm) must be at least 10; 0 was entered"}, {"lpi", "", ""}}},
    {"Make gif",
     {{"width", "2.5", "GIF width (pixels) must be a whole number, at least 1; \"2.5\" was entered"},
      {"width", "0", "GIF width (pixels) must be at least 1; 0 was entered"},
      {"period", "0.05", "Animation period (seconds) must be at least 0.1; 0.05 was entered"},
      {"period", "x", ""}}},
    {"Calibrate",
     {{"scale", "2", "Pitch scale (1/inch/division) must be between 0.0001 and 1; 2 was entered"},
      {"patternw", "50", "Pattern width (mm) must be at least 100; 50 was entered"},
      // Within the field's range, refused by the pattern's own check.
      {"ppi", "100", "Printing density must be at least 161 ppi"}}},
    {"Printer resolution pattern",
     {{"max_nim", "2.5", "Maximal number of images must be a whole number, at least 1; \"2.5\" was entered"},
      {"lpic", "4", "Measured pitch (1/inch) must be at least 5; 4 was entered"}}},
    {"Analyse printer", {{"sden", "10", "Scanning density (1/inch) must be at least 100; 10 was entered"}}},
    {"de-Ghost pattern",
     {{"gmin", "2", "Minimum g value must be between 0 and 1; 2 was entered"},
      {"nsp", "1", "Number of g values must be at least 2; 1 was entered"}}},
    {"Compact", {{"nim_av", "0", "Compacted sequence length must be between 1 and"}}},
    {"Interpolate",
     {{"n_int", "1", "Number of frames required must be between 2 and 100000; 1 was entered"},
      {"n_int", "2.5", "Number of frames required must be a whole number between 2 and 100000"},
      {"n_int", "", ""}}},
    {"Depth analysis",
     {{"viewing_angle", "181", "Viewing angle (degree) must be between 1 and 180; 181 was entered"},
      {"Nr", "0", "Number of resolvable images must be at least 1; 0 was entered"}}},
    {"Resize", {{"lpi_factor", "0.5", "lpi factor must be at least 1; 0.5 was entered"}}},
    {"Correct keystone",
     {{"angamp", "200", "Rendering angle amplitude (degrees) must be between 0 and 180; 200 was entered"},
      {"cfl", "0", "Camera focal length (mm) must be at least 0.1; 0 was entered"}}},
    {"Edit preferences",
     {{"sf", "2.5", "Shift interpolation factor must be a whole number between 1 and 5; \"2.5\" was entered"},
      {"gamma", "0.3", "de-Ghosting coefficient g must be between 0.01 and 0.2; 0.3 was entered"},
      {"sf", "", ""}}},
};

class FormChecks : public ::testing::Test {
 protected:
  FormChecks() : run(3, [](int k) { return test_support::sequence_view(120, 80, k); }) {
    app::Data& data = run.data();
    data.picture.width = 100;
    data.picture.height = 66.67;
    data.picture.lpi = 10;
    data.picture.fitting = "fith";
    data.picture.defined = true;
  }
  app::Data& data() { return run.data(); }
  fs::path path(const std::string& name) const { return fs::path(run.s.dir.path().toStdString()) / name; }

  /// Queues the window shown before the form, if the tool has one.
  void pass_before_form(const FormTool& tool) {
    if (tool.before_form.isEmpty()) return;
    act(data(), [&tool](QWidget* frame) { button(frame, tool.before_form)->click(); });
  }

  testing_support::ImportedSequence run;
};

/// The texts of every entry of a form.
std::map<QString, QString> entry_texts(QWidget* frame) {
  std::map<QString, QString> texts;
  for (QLineEdit* entry : frame->findChildren<QLineEdit*>()) texts[entry->objectName()] = entry->text();
  return texts;
}

QPushButton* submit_button(QWidget* frame) {
  for (QPushButton* candidate : frame->findChildren<QPushButton*>())
    if (candidate->text() == "Submit" || candidate->text() == "Change preferences") return candidate;
  return nullptr;
}

// Define picture with height 5 showed Height 5.0 afterwards; Interlace with pitch 0 set the
// picture's lpi to 0.0; Preview with width 0 made the picture 0.0 × 0.0 mm; the
// preferences file kept a refused value; and every refusal dropped what was typed.
TEST_F(FormChecks, RefusalKeepsEveryEntryAndChangesNothing) {
  // The preferences form writes the factory file the first time it opens, refusal or not.
  act(data(), [](QWidget* frame) { button(frame, "Quit without changing")->click(); });
  app::run_tool(data(), "Edit preferences");
  for (const FormTool& tool : tools) {
    for (const Bad& bad : bad_entries.at(tool.tool)) {
      SCOPED_TRACE(tool.tool.toStdString() + ": " + bad.key.toStdString() + " = \"" + bad.text.toStdString() + "\"");
      const lenticular::Picture picture = data().picture;
      const imaging::Sequence views = imaging::share_sequence(data().active_seq);
      const QStringList steps = testing_support::steps(data());
      const QStringList outputs = testing_support::output_names(data());
      const lenticular::Preferences preferences = data().preferences;
      const std::string preferences_file = testing_support::read_file(data().preferences_file);
      const auto current_job = data().current_job;
      run.s.dialogs().shown.clear();
      pass_before_form(tool);
      bool reached = false;
      act(data(), [&](QWidget* frame) {
        reached = true;
        for (const auto& [key, text] : tool.valid) frame->findChild<QLineEdit*>(key)->setText(text);
        QLineEdit* entry = frame->findChild<QLineEdit*>(bad.key);
        ASSERT_NE(entry, nullptr);
        entry->setText(bad.text);
        const std::map<QString, QString> typed = entry_texts(frame);
        QPushButton* submit = submit_button(frame);
        ASSERT_NE(submit, nullptr);
        EXPECT_EQ(submit->isEnabled(), !bad.message.isEmpty());
        // The reason shows under the entries before anything is pressed.
        const QString reason = frame->findChild<QLabel*>("refusal")->text();
        if (bad.message.isEmpty()) {
          EXPECT_TRUE(reason.contains("nothing was entered") || reason.contains("must be a number"))
              << reason.toStdString();
        }
        submit->click();
        ASSERT_TRUE(data().waits.waiting(frame)) << "the form closed";
        EXPECT_EQ(entry_texts(frame), typed);
        if (!bad.message.isEmpty()) {
          EXPECT_EQ(frame->window()->focusWidget(), entry);
        }
        button(frame, tool.tool == "Edit preferences" ? "Quit without changing" : "Cancel")->click();
      });
      app::run_tool(data(), tool.tool);
      EXPECT_TRUE(reached);
      if (bad.message.isEmpty()) {
        EXPECT_TRUE(run.s.dialogs().shown.empty());
      } else {
        ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
        EXPECT_TRUE(run.s.dialogs().shown[0].text.startsWith(bad.message))
            << run.s.dialogs().shown[0].text.toStdString();
      }
      EXPECT_EQ(data().picture, picture);
      EXPECT_EQ(data().active_seq, views);
      EXPECT_EQ(testing_support::steps(data()), steps);
      EXPECT_EQ(testing_support::output_names(data()), outputs);
      EXPECT_EQ(data().preferences, preferences);
      EXPECT_EQ(testing_support::read_file(data().preferences_file), preferences_file);
      EXPECT_EQ(data().current_job, current_job);
      EXPECT_FALSE(data().hppi);
    }
  }
}

/// A form with a batch command: the entries typed (lengths in inches), the command and
/// what it needs besides its settings.
struct BatchForm {
  QString tool;
  QString before_form;
  Entries entries;
  std::string command;
  std::string arguments;  // FIRST is the first view, OUT a name in the test folder
  QString changed_key;    // a field given again as an option, which wins over the file
  QString changed_value;
};

// A file saved from the Interlace form with a defined picture held "Lens lpi value or pitch
// (1/inch):40.0", which korvane-batch interlace refused even with --lpi 40.
TEST_F(FormChecks, EveryFormsSettingsFileOpensInItsBatchCommandAndBack) {
  data().preferences.Length_units = "inch";  // the window saves inch labels
  const BatchForm forms[] = {
      {"Interlace", "", {{"hppi", "720"}, {"lpi", "40"}, {"marginh", "0.3"}}, "interlace", "", "lpi", "3"},
      {"Preview", "", {{"lpi", "40"}}, "preview", "FIRST -o OUT.png --at 1,1", "lpi", "3"},
      {"Make gif", "", {{"width", "100"}, {"period", "2.5"}}, "gif", "FIRST -o OUT.gif", "period", "3"},
      {"Calibrate",
       "",
       {{"ppi", "600"}, {"patternw", "7.87"}, {"patternh", "1.97"}, {"center_lpi", "40"}, {"comment", "test"}},
       "pitch-pattern",
       "-o OUT.png",
       "center_lpi",
       "30"},
      {"Printer resolution pattern",
       "",
       {{"pden", "600"}, {"lpic", "40"}, {"max_nim", "10"}, {"nim_increment", "2"}},
       "printer-pattern",
       "-o OUT.png",
       "max_nim",
       "12"},
      {"Analyse printer", "", {{"pden", "600"}, {"sden", "1200"}}, "analyse-printer", "OUT.tif", "sden", "2400"},
      {"de-Ghost pattern",
       "",
       {{"hppi", "720"}, {"vppi", "80"}, {"lpic", "40"}, {"nim", "4"}},
       "ghost-pattern",
       "-o OUT.png",
       "nim",
       "3"},
      {"Compact", "", {{"nim_av", "2"}, {"lpi", "20"}}, "sequence compact", "FIRST OUT.png", "nim_av", "3"},
      {"Interpolate", "", {{"n_int", "5"}}, "sequence interpolate", "FIRST OUT.png", "n_int", "7"},
      {"Resize", "Submit", {{"lpi", "20"}, {"lpi_factor", "2"}}, "sequence resize", "FIRST OUT.png", "lpi_factor", "3"},
      {"Correct keystone",
       "",
       {{"cfl", "36"}, {"angamp", "10"}, {"film_width", "36"}, {"film_height", "24"}},
       "sequence keystone",
       "FIRST OUT.png",
       "cfl",
       "50"},
  };
  const auto arguments = [&](const BatchForm& form) {
    std::string args = form.arguments;
    for (const auto& [word, value] : {std::pair<std::string, std::string>{"FIRST", run.folders.first()},
                                      {"OUT", path("out").string()}})
      for (std::size_t at; (at = args.find(word)) != std::string::npos;) args.replace(at, word.size(), value);
    return args;
  };
  for (const BatchForm& form : forms) {
    SCOPED_TRACE(form.tool.toStdString());
    std::string name = form.command;
    std::replace(name.begin(), name.end(), ' ', '_');
    const fs::path saved = path(name + ".txt"), back = path(name + "_batch.txt"), changed = path(name + "_changed.txt");
    std::map<QString, QString> typed;
    FormTool tool{form.tool, form.before_form, {}};
    pass_before_form(tool);
    act(data(), [&](QWidget* frame) {
      for (const auto& [key, text] : form.entries) frame->findChild<QLineEdit*>(key)->setText(text);
      typed = entry_texts(frame);
      run.s.dialogs().answer_path(QString::fromStdString(saved.string()));
      button(frame, "Save settings")->click();
      button(frame, "Cancel")->click();
    });
    app::run_tool(data(), form.tool);

    // The window's file in the batch command, which writes the settings it would use.
    const test_support::BatchRun read = test_support::run_batch(
        form.command + " --settings " + saved.string() + " --save-settings " + back.string() + " " + arguments(form));
    ASSERT_EQ(read.status, 0) << read.err;
    // An option wins over the file.
    const test_support::BatchRun option =
        test_support::run_batch(form.command + " --settings " + saved.string() + " --" +
                                form.changed_key.toStdString() + " " + form.changed_value.toStdString() + " --save-settings " + changed.string() + " " +
                                arguments(form));
    ASSERT_EQ(option.status, 0) << option.err;

    // The batch command's file opens in the window's form with what was typed.
    pass_before_form(tool);
    act(data(), [&](QWidget* frame) {
      run.s.dialogs().answer_path(QString::fromStdString(back.string()));
      button(frame, "Open settings")->click();
      EXPECT_EQ(entry_texts(frame), typed);
      run.s.dialogs().answer_path(QString::fromStdString(changed.string()));
      button(frame, "Open settings")->click();
      EXPECT_EQ(frame->findChild<QLineEdit*>(form.changed_key)->text(), form.changed_value);
      button(frame, "Cancel")->click();
    });
    app::run_tool(data(), form.tool);
  }
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_TRUE(data().outputs.empty());
}

}  // namespace
