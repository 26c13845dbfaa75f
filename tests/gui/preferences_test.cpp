// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Edit preferences" and the start-up load.
#include "forms/preferences.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/data.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/session.h"

namespace {

using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

// The file is compared with this text byte for byte, so a changed label, order, default or final
// line break needs a change here too. Loading is less strict: the last test reads a file with
// fewer lines in another order.
const char* const factory_file =
    "de-Ghosting coefficient g:0.06\nShift interpolation factor:2\nHistory memory (% of RAM):25\n"
    "Resize interpolation:3\nWarp interpolation:1\nLength units:mm\n";

TEST(Preferences, FirstOpeningWritesTheFactoryFile) {
  TempSession s;
  app::Data& data = s.data();
  // The test means something only if the session starts without a preferences file.
  ASSERT_FALSE(std::filesystem::exists(data.preferences_file));
  act(data, [&data](QWidget* frame) {
    // Checked while the form is still open, which shows that the file is written on opening and
    // not by one of the buttons.
    EXPECT_EQ(testing_support::read_file(data.preferences_file), factory_file);
    for (const char* text :
         {"Quit without changing", "Clear", "Reset to factory values", "Change preferences", "Help"})
      EXPECT_NE(button(frame, text), nullptr);
    button(frame, "Quit without changing")->click();
  });
  data.menu_actions.at("Edit preferences")->trigger();
  EXPECT_EQ(data.preferences, lenticular::Preferences{});
  // The flag must be cleared once the form has closed, also when it was left without changes.
  EXPECT_FALSE(data.general.edit_preferences);
  EXPECT_TRUE(s.dialogs().shown.empty());
}

// "Change preferences" with a refused value said "…is out of range", then "Preferences were
// saved", and the file held the refused value, read back at the next start.
TEST(Preferences, RefusedValueChangesNeitherTheFileNorThePreferences) {
  TempSession s;
  app::Data& data = s.data();
  act(data, [&data](QWidget* frame) {
    // Read inside the script because the file does not exist until the form has opened.
    const std::string factory = testing_support::read_file(data.preferences_file);
    // Only 7 is refused, as the limit is 5; a gamma of 0.1 would be accepted alone. One bad value
    // must hold back the whole form, so gamma may not be stored either.
    frame->findChild<QLineEdit*>("sf")->setText("7");
    frame->findChild<QLineEdit*>("gamma")->setText("0.1");
    button(frame, "Change preferences")->click();
    ASSERT_TRUE(data.waits.waiting(frame));  // the form stays with what was typed
    EXPECT_EQ(frame->findChild<QLineEdit*>("sf")->text(), "7");
    EXPECT_EQ(frame->findChild<QLineEdit*>("gamma")->text(), "0.1");
    // The keyboard focus is put on the field that was refused, ready for correcting.
    EXPECT_EQ(frame->window()->focusWidget(), frame->findChild<QLineEdit*>("sf"));
    EXPECT_EQ(testing_support::read_file(data.preferences_file), factory);
    button(frame, "Quit without changing")->click();
  });
  // The constructor runs the whole form and returns after the script has closed it, so the checks
  // below see the final state.
  forms::Preferences edit(data);
  // Exactly one dialog, the error, shows that no message about saved preferences followed it.
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Input error");
  EXPECT_EQ(s.dialogs().shown[0].text, "Shift interpolation factor must be between 1 and 5; 7 was entered");
  EXPECT_EQ(data.preferences, lenticular::Preferences{});
  EXPECT_EQ(testing_support::read_file(data.preferences_file).find("Shift interpolation factor:7"), std::string::npos);
}

TEST(Preferences, InchesActOnTheNextPictureForm) {
  TempSession s;
  app::Data& data = s.data();
  act(data, [](QWidget* frame) {
    for (QRadioButton* radio : frame->findChildren<QRadioButton*>())
      if (radio->text() == "Inches") radio->click();
    frame->findChild<QLineEdit*>("gamma")->setText("0.1");
    button(frame, "Change preferences")->click();
  });
  forms::Preferences edit(data);
  EXPECT_EQ(data.preferences.Length_units, "inch");
  EXPECT_EQ(data.preferences.gamma, 0.1);
  EXPECT_EQ(s.dialogs().shown.size(), 1u);

  // Reopened, the form shows the file.
  act(data, [](QWidget* frame) {
    EXPECT_EQ(frame->findChild<QLineEdit*>("gamma")->text(), "0.1");
    for (QRadioButton* radio : frame->findChildren<QRadioButton*>()) {
      if (radio->text() == "Inches") {
        EXPECT_TRUE(radio->isChecked());
      }
    }
    button(frame, "Quit without changing")->click();
  });
  forms::Preferences again(data);

  // The picture is stored in millimetres while the preference is now inches. The form has to show
  // 100 / 25.4 = 3.937, rounded to 3.94. The table's default of 80 mm would give 3.15, so the
  // check also shows that the defined picture takes priority.
  data.picture.width = 100;
  data.picture.height = 150;
  data.picture.lpi = 40;
  data.picture.fitting = "fith";
  data.picture.defined = true;
  lenticular::FormTable picture_form;
  picture_form.fields = {{"pictw", "Picture width (mm)", 80.0, "float", 10, lenticular::no_limit},
                         {"picth", "Picture height (mm)", 60.0, "float", 10, lenticular::no_limit}};
  picture_form.groups = {{"Fitting", {{"Fit height", std::string("fith")}}, std::string("fith")}};
  act(data, [](QWidget* frame) {
    EXPECT_EQ(frame->findChild<QLineEdit*>("pictw")->text(), "3.94");
    button(frame, "Cancel")->click();
  });
  auto job = forms::Job::run(data, picture_form);
  // The label's unit is converted together with the value, from "(mm)" in the table to "(inch)".
  EXPECT_EQ(job->model().table().field("pictw")->label, "Picture width (inch)");
}

// A file holding values the form refuses (written by hand, or by a version that kept them):
// the start-up load checks it by the same rule, uses the factory values instead and says so.
TEST(Preferences, StartupLoadChecksTheFile) {
  TempSession s;
  app::Data& data = s.data();
  // One good value and two bad ones: 3 is within 1 to 5, 0.5 is above the limit of 0.2, and 9 is
  // not one of the allowed choices. The length unit is left out to show that an absent line gives
  // the factory value.
  testing_support::write_file(
      data.preferences_file,
      "Shift interpolation factor:3\nde-Ghosting coefficient g:0.5\nResize interpolation:9\n");
  app::load_preferences(data);
  // Here each value is judged by itself, unlike in the form: the good 3 is kept although the other
  // two are replaced.
  EXPECT_EQ(data.preferences.sf, 3);
  EXPECT_EQ(data.preferences.gamma, 0.06);
  EXPECT_EQ(data.preferences.Resize_interpolation, 3);
  EXPECT_EQ(data.preferences.Length_units, "mm");
  // Said once the main window is up (Startup.PreferencesFileIsCheckedAsTheFormChecksIt).
  EXPECT_TRUE(s.dialogs().shown.empty());
  // The refusals are gathered in one string, so each is looked for as a part of it instead of
  // comparing the whole.
  EXPECT_TRUE(data.refused_preferences.contains(
      "de-Ghosting coefficient g must be between 0.01 and 0.2; 0.5 was entered; the factory value 0.06 is used."))
      << data.refused_preferences.toStdString();
  EXPECT_TRUE(data.refused_preferences.contains("Resize interpolation must be one of"));
}

}  // namespace
