// SPDX-License-Identifier: GPL-3.0-or-later
// A session that never loses work, driven as a user drives it: leaving unsaved views
// (Exit, the close box, importing another sequence) answered every way; Space and Return
// after every kind of tool end; Undo after a tool that changed nothing; the pixel aspect
// ratio after Resize, Undo, Reset and "View original sequence".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/qt_dialogs.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/imported_sequence.h"
#include "gui/support/imported_views.h"
#include "imaging/io/codec.h"
#include "lenticular/picture/picture.h"
#include "support/rendered_scene.h"

namespace {

namespace fs = std::filesystem;
using app::SaveChoice;
using testing_support::act;
using testing_support::button;
using testing_support::click;
using testing_support::ImportedSequence;
using testing_support::radio;
using testing_support::steps;

/// Exit ends the application's event loop; with no loop running, Qt keeps that request and
/// every later local loop would return at once. A short main loop takes the request back.
void forget_exit_request() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

imaging::Image grey_view(int k) {
  const auto v = static_cast<std::uint8_t>(30 * k);
  return imaging::Image(60, 40, imaging::Mode::RGB, {v, v, v, 255});
}

/// A step as a tool records it: every view made anew, one grey level brighter.
void brighten(app::Data& data) {
  imaging::Sequence views;
  for (const imaging::Image& view : data.active_seq) {
    imaging::Image brighter = view.copy();
    for (std::size_t i = 0; i < brighter.byte_size(); ++i) ++brighter.data()[i];
    views.push_back(std::move(brighter));
  }
  app::processed_actions(data, "Enhanced", std::move(views));
}

/// Views 1..n of a folder, written as view001.png …
fs::path write_folder(const fs::path& folder, int n) {
  fs::create_directories(folder);
  for (int k = 1; k <= n; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "view%03d.png", k);
    imaging::write_image(folder / name, grey_view(k));
  }
  return folder / "view001.png";
}

// ---- Leaving unsaved views ---------------------------------------------------------------

TEST(LeavingUnsavedViews, ExitAndTheCloseBoxSaveOrLeaveOnlyWhenTheUserSaysSo) {
  enum class Way { exit_item, close_box };
  struct Case {
    const char* name;
    std::vector<SaveChoice> answers;
    const char* save_as;  // the save dialog's answer; "missing" names a folder that is not there
    bool leaves;
    bool saved;
  };
  const Case cases[] = {
      {"Cancel stays", {SaveChoice::cancel}, nullptr, false, false},
      {"Don't save leaves", {SaveChoice::discard}, nullptr, true, false},
      {"a cancelled save dialog stays", {SaveChoice::save}, "", false, false},
      {"a failed save stays", {SaveChoice::save}, "missing", false, false},
      {"a save leaves", {SaveChoice::save}, "out", true, true},
  };
  for (const Way way : {Way::exit_item, Way::close_box})
    for (const Case& c : cases) {
      const std::string label = std::string(c.name) + (way == Way::exit_item ? " (Exit)" : " (close box)");
      ImportedSequence run(3, grey_view);
      app::Data& data = run.data();
      brighten(data);
      for (const SaveChoice answer : c.answers) run.s.dialogs().answer_save(answer);
      if (c.save_as) {
        const fs::path out = run.folders.dir / std::string(c.save_as) / "kept_0.png";
        if (std::string(c.save_as) == "out") fs::create_directories(out.parent_path());
        run.s.dialogs().answer_path(std::string(c.save_as).empty() ? QString() : QString::fromStdString(out.string()));
      }
      if (way == Way::exit_item)
        data.menu_actions.at("Exit")->trigger();
      else
        data.root->close();

      ASSERT_FALSE(run.s.dialogs().shown.empty()) << label;
      EXPECT_EQ(run.s.dialogs().shown[0].kind, "save") << label;
      EXPECT_EQ(run.s.dialogs().shown[0].title, "Exit warning") << label;
      EXPECT_EQ(run.s.dialogs().unanswered(), 0u) << label;
      EXPECT_EQ(!data.root->isVisible(), c.leaves) << label;
      EXPECT_EQ(!data.history.unsaved(), c.saved) << label;
      EXPECT_EQ(fs::exists(run.folders.dir / "out" / "kept_2.png"), c.saved) << label;
      EXPECT_EQ(testing_support::logged(data, data.softname.toStdString() + " exit"), c.leaves)
          << label << testing_support::read_file(data.logfile);
      if (c.leaves) {
        forget_exit_request();
      } else {
        // Nothing changed: the step is still there to undo.
        EXPECT_EQ(steps(data), (QStringList{"Imported", "Enhanced"})) << label;
      }
    }
}

TEST(LeavingUnsavedViews, TheQuestionTakesEscapeAndItsCloseBoxAsCancel) {
  testing_support::TempSession s;
  app::QtDialogs dialogs(s.data().root);
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    SaveChoice expected;
  };
  const Case cases[] = {
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, SaveChoice::cancel},
      {"close box", [](QMessageBox* box) { box->close(); }, SaveChoice::cancel},
      {"Don't save", [](QMessageBox* box) { button(box, "Don't save")->click(); }, SaveChoice::discard},
      {"Save", [](QMessageBox* box) { button(box, "Save")->click(); }, SaveChoice::save},
      {"Return takes the default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
       SaveChoice::save},
  };
  for (const Case& c : cases) {
    QTimer::singleShot(0, [&c] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr) << c.name;
      EXPECT_NE(button(box, "Cancel"), nullptr);
      c.answer(box);
    });
    EXPECT_EQ(dialogs.ask_save("Exit warning", "The active sequence is not saved."), c.expected) << c.name;
  }
}

TEST(LeavingUnsavedViews, ImportOverUnsavedWorkAsksAndStartsANewHistory) {
  ImportedSequence run(3, grey_view);
  app::Data& data = run.data();
  const fs::path other = write_folder(run.folders.dir / "other", 4);
  brighten(data);

  // "Cancel": no file dialog, nothing changed.
  run.s.dialogs().answer_save(SaveChoice::cancel);
  app::run_tool(data, "Import sequence");
  ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
  EXPECT_EQ(run.s.dialogs().shown[0].kind, "save");
  EXPECT_EQ(run.s.dialogs().shown[0].text,
            "The active sequence is not saved. Save it before you import another sequence?");
  EXPECT_EQ(steps(data), (QStringList{"Imported", "Enhanced"}));

  // "Don't save", then the file dialog cancelled: the work is still unsaved, nothing marks
  // it saved, and Exit still asks.
  run.s.dialogs().answer_save(SaveChoice::discard);
  run.s.dialogs().answer_path("");
  app::run_tool(data, "Import sequence");
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_TRUE(data.root->windowTitle().startsWith("Korvane 10*"));
  run.s.dialogs().answer_save(SaveChoice::cancel);
  data.menu_actions.at("Exit")->trigger();
  EXPECT_TRUE(data.root->isVisible());
  EXPECT_EQ(run.s.dialogs().shown.back().title, "Exit warning");

  // "Don't save" and another folder: a new history of its views alone, titled with its
  // folder; the old steps are gone from the list and from Undo.
  run.s.dialogs().answer_save(SaveChoice::discard);
  run.s.dialogs().answer_path(QString::fromStdString(other.string()));
  app::run_tool(data, "Import sequence");
  EXPECT_EQ(data.active_seq.size(), 4u);
  EXPECT_EQ(steps(data), QStringList{"Imported"});
  EXPECT_TRUE(testing_support::undone_steps(data).isEmpty());
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(data.root->windowTitle(), "Korvane 10    [" + QString::fromStdString(other.parent_path().string()) + "]");

  // Saved work is left without a question.
  run.s.dialogs().shown.clear();
  run.s.dialogs().answer_path("");
  app::run_tool(data, "Import sequence");
  ASSERT_EQ(run.s.dialogs().shown.size(), 1u);
  EXPECT_EQ(run.s.dialogs().shown[0].kind, "open_file");
}

// ---- Keys after a tool ends ----------------------------------------------------------------

/// Space and Return, as a user goes on pressing them, to whatever has the keyboard; the
/// workflow buttons must never have it.
void press_space_and_return(app::Data& data, const std::string& after) {
  testing_support::settle();
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus ? focus : data.root;
  EXPECT_FALSE(data.workflow_frame->isAncestorOf(target)) << after << ": " << target->objectName().toStdString();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) {
    QTest::keyClick(target, key);
    testing_support::settle();
    target = QApplication::focusWidget() ? QApplication::focusWidget() : data.root;
  }
}

TEST(KeysAfterATool, SpaceAndReturnAfterEveryKindOfToolEndTakeNothingBack) {
  ImportedSequence run(5, grey_view);
  app::Data& data = run.data();
  data.root->activateWindow();
  QApplication::setActiveWindow(data.root);
  const auto truncate = [&] {
    act(data, [](QWidget* frame) {
      auto* slider = frame->findChild<QSlider*>("slider");
      slider->setValue(2);
      click(button(frame, "Set first image"));
      click(frame->findChild<QLabel*>("done"));
    });
    app::run_tool(data, "Truncate");
  };
  const std::vector<std::pair<std::string, std::function<void()>>> endings{
      {"a step", truncate},
      {"Undo clicked", [&] { QTest::mouseClick(data.ubutton, Qt::LeftButton); }},
      {"Redo clicked", [&] { QTest::mouseClick(data.redobutton, Qt::LeftButton); }},
      {"a cancelled panel",
       [&] {
         act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
         app::run_tool(data, "Choose main image");
       }},
      {"a closed pattern",
       [&] {
         act(data, [](QWidget* frame) {
           for (const auto& [key, text] : {std::pair{"pden", "300"}, {"lpic", "20"}, {"max_nim", "4"},
                                           {"nim_increment", "1"}})
             frame->findChild<QLineEdit*>(key)->setText(text);
           click(button(frame, "Submit"));
         });
         act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
         app::run_tool(data, "Printer resolution pattern");
       }},
      {"a GIF left with Quit",
       [&] {
         act(data, [](QWidget* frame) {
           frame->findChild<QLineEdit*>("width")->setText("30");
           frame->findChild<QLineEdit*>("period")->setText("1");
           click(button(frame, "Submit"));
         });
         act(data, [](QWidget* frame) { click(button(frame, "Quit")); });
         app::run_tool(data, "Make gif");
       }},
      {"Reset clicked", [&] { QTest::mouseClick(data.rbutton, Qt::LeftButton); }},
  };
  for (const auto& [name, end] : endings) {
    end();
    const std::vector<lenticular::HistoryEntry> before = data.history.entries();
    const std::size_t views = data.active_seq.size();
    press_space_and_return(data, name);
    EXPECT_EQ(data.history.entries(), before) << "after " << name;
    EXPECT_EQ(data.active_seq.size(), views) << "after " << name;
  }
  EXPECT_EQ(steps(data), (QStringList{"Imported", "Truncated", "Reset"}));
}

// ---- Undo after tools that changed nothing --------------------------------------------------

TEST(UndoAfterATool, UndoTakesBackTheLastStepWhateverRanSince) {
  ImportedSequence run(4, [](int k) { return test_support::render_view(160, 100, k - 1, 0.02); });
  app::Data& data = run.data();
  const imaging::Sequence imported = imaging::copy_sequence(data.active_seq);

  // Truncate, then Compact cancelled: Undo takes back the truncation.
  act(data, [](QWidget* frame) {
    frame->findChild<QSlider*>("slider")->setValue(2);
    click(button(frame, "Set first image"));
    click(frame->findChild<QLabel*>("done"));
  });
  app::run_tool(data, "Truncate");
  const imaging::Sequence truncated = imaging::copy_sequence(data.active_seq);
  ASSERT_EQ(truncated.size(), 3u);
  act(data, [](QWidget* frame) { click(button(frame, "Cancel")); });
  app::run_tool(data, "Compact");
  EXPECT_EQ(steps(data), (QStringList{"Imported", "Truncated"}));
  app::run_tool(data, "Undo");
  EXPECT_EQ(data.active_seq, imported);
  EXPECT_EQ(steps(data), QStringList{"Imported"});
  app::run_tool(data, "Redo");
  EXPECT_EQ(data.active_seq, truncated);

  // Balance, then Depth analysis: Undo takes back the balance, the analysis stays listed.
  act(data, [](QWidget* frame) {
    auto* slider = frame->findChild<QSlider*>("parallax_slider");
    slider->setValue(300);
    click(button(frame, "set front parallax"));
    slider->setValue(-100);
    click(button(frame, "set back parallax"));
    click(button(frame, "Done"));
  });
  app::run_tool(data, "Balance");
  ASSERT_EQ(steps(data), (QStringList{"Imported", "Truncated", "Balanced"}));
  EXPECT_NE(data.active_seq, truncated);
  act(data, [](QWidget* frame) {
    testing_support::submit_form(
        frame, {{"pictw", "200"}, {"picth", "100"}, {"Nr", "12"}, {"viewing_angle", "30"}, {"lpi", "40"}});
  });
  act(data, [](QWidget* frame) { click(button(frame, "Done")); });
  app::run_tool(data, "Depth analysis");
  EXPECT_EQ(testing_support::output_names(data), QStringList{"Depth analysis"});
  app::run_tool(data, "Undo");
  EXPECT_EQ(data.active_seq, truncated);
  EXPECT_EQ(steps(data), (QStringList{"Imported", "Truncated"}));
  EXPECT_EQ(testing_support::output_names(data), QStringList{"Depth analysis"});
}

// ---- The pixel aspect ratio follows the views on show --------------------------------------

TEST(PixelAspect, FollowsTheViewsThroughResizeUndoResetAndViewOriginal) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  testing_support::import_views(s, fs::path(s.dir.path().toStdString()) / "shoot",
                                testing_support::varied_views(3, 300, 200));
  data.picture = lenticular::define_picture_no_ui(data.picture, 200, 133.3, 6, "fith", 300, 200);
  app::make_pictdata_text(data);
  const lenticular::PixelAspect imported = data.picture.PAR;
  act(data, [](QWidget* frame) {
    radio(frame, "Free change")->click();
    button(frame, "Submit")->click();
  });
  act(data, [](QWidget* frame) {
    auto* entry = frame->findChild<QLineEdit*>("vertical_dpi");
    entry->selectAll();
    QTest::keyClicks(entry, "30");
    button(frame, "Submit")->click();
  });
  app::run_tool(data, "Resize");
  const lenticular::PixelAspect resized = data.picture.PAR;
  ASSERT_GT(resized.value, 2);

  // What is on show: the picture's PAR, its summary, the viewer's shape.
  auto expect_on_show = [&](const lenticular::PixelAspect& PAR, const std::string& when) {
    EXPECT_EQ(data.picture.PAR, PAR) << when;
    EXPECT_NE(data.picture_data.get().find("PAR: " + PAR.text() + "\n"), std::string::npos)
        << when << ": " << data.picture_data.get();
    const auto* viewer = data.bc->frame() ? data.bc->frame()->findChild<app::SeqWithSlider*>() : nullptr;
    ASSERT_NE(viewer, nullptr) << when;
    EXPECT_EQ(viewer->PAR, PAR.value) << when;
  };
  expect_on_show(resized, "after Resize");
  app::run_tool(data, "Undo");
  expect_on_show(imported, "after Undo");
  app::run_tool(data, "Redo");
  expect_on_show(resized, "after Redo");
  app::run_tool(data, "Reset");
  expect_on_show(imported, "after Reset");
  EXPECT_EQ(data.active_seq.front().width(), 300);
  app::run_tool(data, "Undo");
  expect_on_show(resized, "after Reset undone");

  // "View original sequence" shows the imported views with their own PAR, whatever is on
  // show.
  app::run_tool(data, "View original sequence");
  const auto* viewer = data.bc->frame()->findChild<app::SeqWithSlider*>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->PAR, imported.value);
  EXPECT_NEAR(double(viewer->thumbnails.front().width()) / viewer->thumbnails.front().height(), 1.5, 0.01);
  EXPECT_EQ(data.picture.PAR, resized);  // the views on show keep theirs
}

}  // namespace
