// SPDX-License-Identifier: GPL-3.0-or-later
// The settings form: validation and Submit, conversion errors, settings files in both
// units, the picture override, and the last-settings commands.
#include "forms/job.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/tool_registry.h"
#include "forms/last_settings.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_views.h"
#include "gui/support/session.h"
#include "lenticular/picture/picture.h"
#include "lenticular/setting_error.h"

namespace {

using testing_support::text_windows;

using lenticular::FormTable;
using lenticular::no_limit;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

// The form gives each entry its field's key as object name, so "x" finds the entry of field x.
// findChild returns null for an unknown key and the callers dereference the result at once, so key
// and table must agree.
QLineEdit* entry(QWidget* frame, const char* key) { return frame->findChild<QLineEdit*>(key); }

bool highlighted(QWidget* frame, const char* key) {
  // The mark sits on the widget around the entry, not on the entry itself. A property that was
  // never set reads as false, so an entry without a mark counts as not highlighted.
  return entry(frame, key)->parentWidget()->property("highlighted").toBool();
}

// A form with one field, x, that accepts 1 to 10. The default picks the starting state: an empty
// string starts the form refused, 5.0 starts it ready to submit.
FormTable value_form(const std::string& type, lenticular::SettingValue default_value) {
  FormTable table;
  table.fields = {{"x", "Value", std::move(default_value), type, 1, 10}};
  return table;
}

// The picture form as a tool gives it, sizes in millimetres.
FormTable picture_form() {
  FormTable table;
  // The labels matter as much as the keys: settings files are written and read by label, and the
  // unit in brackets tells which unit a stored length is in.
  table.fields = {{"pictw", "Picture width (mm)", 80.0, "float", 10, no_limit},
                  {"picth", "Picture height (mm)", 60.0, "float", 10, no_limit},
                  {"lpi", "Lens lpi value (1/inch)", 60.0, "float", 10, no_limit}};
  // Each choice pairs the label on its radio button with the value that is stored, so "Fit width"
  // is saved as "fitv". The last string is the default and must be one of the stored values.
  table.groups = {{"Fitting",
                   {{"Fit height", std::string("fith")},
                    {"Fit width", std::string("fitv")},
                    {"No fit", std::string("no_fit")}},
                   std::string("fith")}};
  table.params.help_name = "Interlace";
  return table;
}

TEST(Job, LiveValidationDrivesSubmitAndBorders) {
  TempSession s;
  app::Data& data = s.data();
  data.softname = "Test";
  // The action is queued before the form exists, because Job::run returns only when the form is
  // done with. The same order holds in every test here: queue first, then run.
  act(data, [](QWidget* frame) {
    ASSERT_NE(frame, nullptr);
    QPushButton* submit = button(frame, "Submit");
    EXPECT_TRUE(highlighted(frame, "x"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(button(frame, "Save settings")->isEnabled());
    entry(frame, "x")->setText("5");
    EXPECT_FALSE(highlighted(frame, "x"));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_TRUE(button(frame, "Save settings")->isEnabled());
    // A comma is not taken as a decimal point, so this is no number at all, although 1.5 would lie
    // within 1 to 10.
    entry(frame, "x")->setText("1,5");
    EXPECT_TRUE(highlighted(frame, "x"));
    EXPECT_FALSE(submit->isEnabled());
    // QAbstractButton::click does nothing on a disabled button, so this press must leave submitted
    // false.
    submit->click();
  });
  auto job = forms::Job::run(data, value_form("float", std::string()));
  EXPECT_FALSE(job->submitted);  // Submit was disabled
}

// A refused value closed the form and dropped everything typed ("Value of … is out of
// range", and a decimal in a whole-number field "Enter numeric values in numeric fields");
// a 0 turned red without a reason and a value over the maximum was not marked.
TEST(Job, RefusedValueKeepsTheFormWithEverythingTypedAndSaysWhy) {
  TempSession s;
  app::Data& data = s.data();
  FormTable table;
  // w starts empty, so it has to be filled before the form can submit. c has no range and is there
  // to show that text in an uninvolved field survives a refusal.
  table.fields = {{"w", "Width (mm)", std::string(), "float", 10, 5000},
                  {"n", "Count", 3LL, "integer", 1, 10},
                  {"c", "Comment", std::string(), "text"}};
  struct Case {
    const char* w;
    const char* n;
    const char* refused;  // the field the cursor goes to
    const char* message;
  };
  // Below the minimum, above the maximum, zero, a decimal in a whole-number field, then a second
  // field out of range. In the last case both fields are wrong: the messages are joined by a
  // newline in field order and the cursor goes to the first, w.
  const Case cases[] = {
      {"5", "3", "w", "Width (mm) must be between 10 and 5000; 5 was entered"},
      {"6000", "3", "w", "Width (mm) must be between 10 and 5000; 6000 was entered"},
      {"0", "3", "w", "Width (mm) must be between 10 and 5000; 0 was entered"},
      {"100", "2.5", "n", "Count must be a whole number between 1 and 10; \"2.5\" was entered"},
      {"100", "11", "n", "Count must be between 1 and 10; 11 was entered"},
      {"5", "0", "w", "Width (mm) must be between 10 and 5000; 5 was entered\n"
                      "Count must be between 1 and 10; 0 was entered"},
  };
  for (const Case& c : cases) {
    // The dialogs of the previous round would otherwise be counted in the size check after the
    // run.
    s.dialogs().shown.clear();
    act(data, [&](QWidget* frame) {
      entry(frame, "w")->setText(c.w);
      entry(frame, "n")->setText(c.n);
      entry(frame, "c")->setText("kept");
      // The border marks the value as soon as it is typed, before Submit is pressed.
      EXPECT_TRUE(highlighted(frame, c.refused)) << c.w << " " << c.n;
      // Submit stays enabled for a number that is out of range or has decimals, unlike for "1,5"
      // in the test above. The press is what brings up the message.
      button(frame, "Submit")->click();
      EXPECT_TRUE(data.waits.waiting(frame)) << "the form closed on " << c.message;
      EXPECT_EQ(entry(frame, "w")->text(), c.w);
      EXPECT_EQ(entry(frame, "n")->text(), c.n);
      EXPECT_EQ(entry(frame, "c")->text(), "kept");
      // The window's own focus widget is asked for because it is known even when the window is not
      // the active one, which QApplication::focusWidget would require.
      EXPECT_EQ(frame->window()->focusWidget(), entry(frame, c.refused)) << c.message;
      // The label in the form shows just the first line of the message, while the dialog shows all
      // of it. Without a newline, find gives npos and substr keeps the whole text.
      const std::string first = std::string(c.message).substr(0, std::string(c.message).find('\n'));
      EXPECT_EQ(frame->findChild<QLabel*>("refusal")->text().toStdString(), first);
      // Corrected, the same form submits.
      entry(frame, "w")->setText("100");
      entry(frame, "n")->setText("4");
      // Editing takes the old reason away, so it does not stay beside a value that is now
      // accepted.
      EXPECT_EQ(frame->findChild<QLabel*>("refusal")->text(), "");
      button(frame, "Submit")->click();
    });
    auto job = forms::Job::run(data, table);
    // One press gives one dialog, even when two fields are refused. The corrected second press
    // adds none.
    ASSERT_EQ(s.dialogs().shown.size(), 1u) << c.message;
    EXPECT_EQ(s.dialogs().shown[0].title, "Input error");
    EXPECT_EQ(s.dialogs().shown[0].text.toStdString(), c.message);
    EXPECT_TRUE(job->submitted);
    ASSERT_TRUE(job->get_settings(data));
    // 100 and 4 are the corrected entries, neither the refused ones nor the default count of 3.
    EXPECT_EQ(job->settings().number("w"), 100.0);
    EXPECT_EQ(job->settings().whole("n"), 4);
  }
}

// A tool's own check (here the engine refusing a density) keeps the form open too, names
// the setting as the form labels it and puts the cursor in it.
TEST(Job, ToolCheckRefusalKeepsTheFormOpen) {
  TempSession s;
  app::Data& data = s.data();
  FormTable table;
  table.fields = {{"hppi", "Horizontal printing density (pixels/inch)", 720.0, "float", 100, no_limit},
                  {"lpi", "Measured pitch (1/inch)", 40.0, "float", 1, no_limit}};
  int checks = 0;
  // The check runs on Submit with the typed values already readable from the job. Keys in braces
  // in the error stand for fields: the form puts their labels in place of them.
  const auto check = [&checks](const forms::Job& job) {
    ++checks;
    if (job.settings().number("lpi") > 100) throw lenticular::SettingError("{lpi} is too fine for {hppi}");
  };
  act(data, [&](QWidget* frame) {
    // 500 is within the field's own range, which starts at 1 and has no upper limit, so just the
    // tool's check can refuse it.
    entry(frame, "lpi")->setText("500");
    button(frame, "Submit")->click();
    ASSERT_TRUE(data.waits.waiting(frame));
    // hppi comes first in the table, yet the cursor must go to lpi, the setting named first in the
    // message.
    EXPECT_EQ(frame->window()->focusWidget(), entry(frame, "lpi"));
    EXPECT_TRUE(highlighted(frame, "lpi"));
    entry(frame, "lpi")->setText("50");
    // The mark set by the check goes away on editing, before the check has run again.
    EXPECT_FALSE(highlighted(frame, "lpi"));
    button(frame, "Submit")->click();
  });
  auto job = forms::Job::run(data, table, check);
  // One call for the refused 500 and one for the accepted 50: typing does not call the check.
  EXPECT_EQ(checks, 2);
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Input error");
  EXPECT_EQ(s.dialogs().shown[0].text, "Measured pitch (1/inch) is too fine for Horizontal printing density (pixels/inch)");
  EXPECT_TRUE(job->submitted);
}

TEST(Job, CancelAndAbandonApplyNothing) {
  TempSession s;
  app::Data& data = s.data();
  // The default 5.0 is valid, so Submit would have worked. The flags below therefore tell how the
  // form was left, not whether its values were good.
  act(data, [](QWidget* frame) { button(frame, "Cancel")->click(); });
  auto cancelled = forms::Job::run(data, value_form("float", 5.0));
  EXPECT_TRUE(cancelled->quitted);
  EXPECT_FALSE(cancelled->submitted);
  EXPECT_TRUE(data.bc->frames().empty());

  // Clearing the desktop takes the form away while it waits and no button is pressed. This ends
  // the run as abandoned, which callers can tell from Cancel.
  act(data, [&data](QWidget*) { app::clear_desktop(data); });
  auto abandoned = forms::Job::run(data, value_form("float", 5.0));
  EXPECT_TRUE(abandoned->abandoned);
  EXPECT_FALSE(abandoned->submitted || abandoned->quitted);
}

// A form laid over the sequence on show, then cancelled: the sequence stays on show once,
// not a second viewer stacked over the first.
TEST(Job, CancelledFormOverTheSequenceLeavesOneViewer) {
  TempSession s;
  app::Data& data = s.data();
  testing_support::import_views(s, std::filesystem::path(s.dir.path().toStdString()) / "shoot",
                                testing_support::varied_views(3, 60, 40));
  // 200 by 133.3 has the 3:2 shape of the 60 x 40 views.
  data.picture = lenticular::define_picture_no_ui(data.picture, 200, 133.3, 6, "fith", 60, 40);
  const struct {
    const char* tool;
    const char* before_form;  // a window the tool shows before its form, submitted
    const char* cancel;
  } cases[] = {
      {"Depth analysis", nullptr, "Cancel"},
      {"Interpolate", nullptr, "Cancel"},
      {"Resize", "Submit", "Cancel"},
      {"Calibrate", nullptr, "Cancel"},
      {"Analyse printer", nullptr, "Cancel"},
      {"de-Ghost pattern", nullptr, "Cancel"},
      {"Edit preferences", nullptr, "Quit without changing"},
  };
  for (const auto& c : cases) {
    // Each tool starts from the sequence on show again, and the assertion after it makes sure that
    // a leftover of the previous tool is not blamed on this one.
    app::run_tool(data, "View active sequence");
    ASSERT_TRUE(testing_support::shows_the_sequence_alone(data)) << c.tool;
    // Actions are used up in the order they were queued, one for each window that waits, so the
    // answer to the earlier window has to go in before the Cancel of the form.
    if (c.before_form) act(data, [&c](QWidget* frame) { button(frame, c.before_form)->click(); });
    act(data, [&c](QWidget* frame) { button(frame, c.cancel)->click(); });
    app::run_tool(data, c.tool);
    // An empty queue proves that the tool really opened its windows. A tool that gave up early
    // would also leave one viewer, and its unused action would go to the next tool's window.
    ASSERT_EQ(data.waits.queued_actions(), 0u) << c.tool;
    EXPECT_TRUE(testing_support::shows_the_sequence_alone(data))
        << c.tool << ": " << data.bc->frames().size() << " frames";
    s.dialogs().shown.clear();
  }
}

TEST(Job, SettingsFilesOpenInTheOtherUnit) {
  TempSession s;
  app::Data& data = s.data();
  const std::filesystem::path file = std::filesystem::path(s.dir.path().toStdString()) / "picture.txt";
  data.softname = "Interlace";

  // Saved from a millimetre form...
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  act(data, [](QWidget* frame) {
    // The text is saved as typed, "100", whereas the untouched defaults are written as "60.0".
    entry(frame, "pictw")->setText("100");
    radio(frame, "Fit width")->click();
    // Saving does not end the form, so Cancel has to follow. The settings are written although the
    // form is never submitted.
    button(frame, "Save settings")->click();
    button(frame, "Cancel")->click();
  });
  forms::Job::run(data, picture_form());
  EXPECT_EQ(s.dialogs().last_file_request.title, "Save Interlace settings");
  EXPECT_EQ(data.paths["out"], file.string());
  EXPECT_EQ(testing_support::read_file(file),
            "Picture width (mm):100\nPicture height (mm):60.0\nLens lpi value (1/inch):60.0\nFitting:fitv\n");

  // ...opens in an inch form with 3.94 and the saved choice.
  data.preferences.Length_units = "inch";
  // Just the width field is turned into inches. Its key stays pictw, so the label is what differs
  // between the file and this form.
  FormTable inch_form = picture_form();
  inch_form.fields[0].label = "Picture width (inch)";
  // The millimetre minimum of 10 divided by 25.4 is about 0.39.
  inch_form.fields[0].min = 0.39;
  // The two answers serve the two presses of "Open settings" in this order: first the file, then
  // the cancelled dialog.
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  s.dialogs().answer_path("");  // a cancelled open changes nothing
  act(data, [](QWidget* frame) {
    button(frame, "Open settings")->click();
    // 100 / 25.4 = 3.937, shown with two decimals.
    EXPECT_EQ(entry(frame, "pictw")->text(), "3.94");
    EXPECT_TRUE(radio(frame, "Fit width")->isChecked());
    // The file holds 60.0 for the height, so 61 would be lost if the cancelled open still loaded
    // something.
    entry(frame, "picth")->setText("61");
    button(frame, "Open settings")->click();
    EXPECT_EQ(entry(frame, "picth")->text(), "61");
    button(frame, "Submit")->click();
  });
  auto job = forms::Job::run(data, inch_form);
  EXPECT_EQ(s.dialogs().last_file_request.title, "Open Interlace settings");
  ASSERT_TRUE(job->get_settings(data));
  // The conversion starts from the text in the form, so the result is 3.94 * 25.4 = 100.076 mm and
  // not the 100 that was first saved.
  EXPECT_DOUBLE_EQ(job->settings_converted().number("pictw"), 3.94 * 25.4);

  // An inch file opens in the millimetre form as a whole number of millimetres.
  testing_support::write_file(file, "Picture width (inch):4\nColour:red\n");
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  act(data, [](QWidget* frame) {
    button(frame, "Open settings")->click();
    // 4 * 25.4 = 101.6, rounded to 102. Length_units is still "inch" at this point, yet the form
    // labelled in millimetres gets millimetres.
    EXPECT_EQ(entry(frame, "pictw")->text(), "102.0");
    EXPECT_EQ(entry(frame, "picth")->text(), "60.0");  // no line: default
    button(frame, "Cancel")->click();
  });
  forms::Job::run(data, picture_form());
}

TEST(Job, UnreadableSettingsFileIsReported) {
  TempSession s;
  app::Data& data = s.data();
  s.dialogs().answer_path(s.dir.path());  // a folder, not a file
  act(data, [](QWidget* frame) {
    // 7 differs from the default 5.0, so a failed open that reset the form would show.
    entry(frame, "x")->setText("7");
    button(frame, "Open settings")->click();
    EXPECT_EQ(entry(frame, "x")->text(), "7");
    button(frame, "Cancel")->click();
  });
  forms::Job::run(data, value_form("float", 5.0));
  // The file dialog itself counts as the first entry, so the error is the second.
  ASSERT_EQ(s.dialogs().shown.size(), 2u);
  EXPECT_EQ(s.dialogs().shown[1].title, "Error");
  EXPECT_TRUE(s.dialogs().shown[1].text.startsWith("Cannot read settings file"))
      << s.dialogs().shown[1].text.toStdString();
}

TEST(Job, PictureOverrideFollowsTheLengthUnits) {
  TempSession s;
  app::Data& data = s.data();
  data.picture.width = 100;
  data.picture.height = 150;
  data.picture.lpi = 40;
  data.picture.fitting = "fitv";
  // The flag lets the picture replace the form's defaults. All four values set above differ from
  // those of picture_form (80, 60, 60 and "fith"), so a default that came through would be
  // noticed.
  data.picture.defined = true;
  // The stored picture is in millimetres: 100 / 25.4 = 3.94 and 150 / 25.4 = 5.91 in the inch
  // round. The millimetre round then gives back the exact sizes, while the lens value is the same
  // in both.
  for (const auto& [units, width, height, label] :
       {std::tuple{"inch", "3.94", "5.91", "Picture width (inch)"},
        std::tuple{"mm", "100.0", "150.0", "Picture width (mm)"}}) {
    data.preferences.Length_units = units;
    act(data, [&](QWidget* frame) {
      EXPECT_EQ(entry(frame, "pictw")->text(), width);
      EXPECT_EQ(entry(frame, "picth")->text(), height);
      EXPECT_EQ(entry(frame, "lpi")->text(), "40.0");
      EXPECT_TRUE(radio(frame, "Fit width")->isChecked());
      // The table says "(mm)" in both rounds, so in the inch round the form must have changed the
      // label along with the value.
      bool labelled = false;
      for (QLabel* text : frame->findChildren<QLabel*>()) labelled |= text->text() == label;
      EXPECT_TRUE(labelled) << label;
      button(frame, "Cancel")->click();
    });
    forms::Job::run(data, picture_form());
  }
}

TEST(Job, ClearThenResetRestoresEveryDefault) {
  TempSession s;
  app::Data& data = s.data();
  act(data, [](QWidget* frame) {
    // A choice other than the default is needed here: Clear empties the entries but keeps the
    // choice, and just Reset goes back to "Fit height".
    radio(frame, "No fit")->click();
    entry(frame, "lpi")->setText("75");
    button(frame, "Clear")->click();
    EXPECT_EQ(entry(frame, "pictw")->text(), "");
    EXPECT_TRUE(radio(frame, "No fit")->isChecked());
    // Empty number fields are refused, so a cleared form cannot be submitted until it is filled or
    // reset.
    EXPECT_FALSE(button(frame, "Submit")->isEnabled());
    button(frame, "Reset to default values")->click();
    EXPECT_EQ(entry(frame, "pictw")->text(), "80.0");
    EXPECT_EQ(entry(frame, "lpi")->text(), "60.0");
    EXPECT_TRUE(radio(frame, "Fit height")->isChecked());
    EXPECT_TRUE(button(frame, "Submit")->isEnabled());
    button(frame, "Submit")->click();
  });
  auto job = forms::Job::run(data, picture_form());
  ASSERT_TRUE(job->get_settings(data));
  EXPECT_EQ(job->settings().text("Fitting"), "fith");
}

TEST(Job, LastSettingsAreShownAndSaved) {
  TempSession s;
  app::Data& data = s.data();
  forms::disp_current_settings(data);  // nothing converted yet: nothing happens
  forms::save_current_settings(data);
  EXPECT_TRUE(text_windows(data).empty());
  // Saving with nothing to save must not even ask for a file name.
  EXPECT_TRUE(s.dialogs().shown.empty());

  act(data, [](QWidget* frame) { button(frame, "Submit")->click(); });
  auto job = forms::Job::run(data, picture_form());
  // The conversion has to come before the menu actions, which have nothing to show or save until
  // then.
  ASSERT_TRUE(job->get_settings(data));
  data.menu_actions.at("Display last settings")->trigger();
  ASSERT_EQ(text_windows(data).size(), 1u);
  // The window is meant for reading: it gives the choice by its label, "Fit height", and puts a
  // space after each colon.
  EXPECT_EQ(text_windows(data)[0]->findChild<QPlainTextEdit*>()->toPlainText(),
            "Interlace settings\n \nPicture width (mm): 80.0\nPicture height (mm): 60.0\n"
            "Lens lpi value (1/inch): 60.0\nFitting: Fit height");

  const std::filesystem::path file = std::filesystem::path(s.dir.path().toStdString()) / "last.txt";
  s.dialogs().answer_path(QString::fromStdString(file.string()));
  data.menu_actions.at("Save last settings")->trigger();
  // The file has the stored value "fith" and no space after the colon, the same format that "Save
  // settings" writes from an open form.
  EXPECT_EQ(
      testing_support::read_file(file),
      "Picture width (mm):80.0\nPicture height (mm):60.0\nLens lpi value (1/inch):60.0\nFitting:fith\n");
}

}  // namespace
