// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate and Resume interpolation as a user drives them: the form, the intro window,
// the progress window with its buttons, the resume file shared with korvane-batch. The
// frames that reach the active sequence are checked against the core's frames for the
// same views. Sequences are 3 views of 40 x 30 pixels, so the flows take little time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "lenticular/seqedit/interpolate_job.h"
#include "lenticular/seqedit/resume_file.h"
#include "support/batch_run.h"
#include "support/file_size_limit.h"
#include "support/rendered_scene.h"
#include "support/sequence_folders.h"
#include "tools/seqedit/interpolate_intro.h"

namespace {

namespace fs = std::filesystem;
using lenticular::InterpolationAlgorithm;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

QString qt(const fs::path& path) { return QString::fromStdString(path.string()); }

class Interpolate : public ::testing::Test, protected test_support::SequenceFolders {
 protected:
  Interpolate() {
    write_views(3, [](int k) { return test_support::render_view(40, 30, k - 1, 0.05); });
    fs::create_directories(dir / "out");
    s.dialogs().answer_path(QString::fromStdString(first()));
    app::run_tool(data(), "Import sequence");
  }
  app::Data& data() { return s.data(); }

  /// The frames the core makes from the imported views in one uninterrupted run.
  imaging::Sequence core_frames(int n_int, InterpolationAlgorithm algorithm) {
    auto job = lenticular::fresh_job(imaging::copy_sequence(*data().imseq.im), {n_int, algorithm},
                                     data().picture.PAR);
    lenticular::add_frames(job, static_cast<std::size_t>(n_int));
    return std::move(job.frames);
  }

  /// Queues the form: n_int frames with the algorithm given by its radio label.
  void fill_form(const QString& n_int, const QString& algorithm = "Bi-directional") {
    act(data(), [=](QWidget* frame) {
      frame->findChild<QLineEdit*>("n_int")->setText(n_int);
      radio(frame, algorithm)->click();
      button(frame, "Submit")->click();
    });
  }
  /// Queues the intro window: all frames, or `partial` of them.
  void intro(const QString& partial = "") {
    act(data(), [=](QWidget* frame) {
      if (!partial.isEmpty()) {
        radio(frame, "Partial: compute only")->click();
        frame->findChild<QLineEdit*>("partial")->setText(partial);
      }
      button(frame, "Submit")->click();
    });
  }
  /// Queues one press of a button of the progress window.
  void press(const QString& text) {
    act(data(), [=](QWidget* frame) { button(frame, text)->click(); });
  }
  QString progress_text(QWidget* frame) { return frame->findChild<QLabel*>("progress")->text(); }
  bool has_dialog(const QString& title, const QString& text) {
    for (const auto& shown : s.dialogs().shown)
      if (shown.title == title && shown.text.contains(text)) return true;
    return false;
  }
  imaging::Sequence saved(const std::string& prefix, int count) {
    imaging::Sequence frames;
    for (int k = 0; k < count; ++k) frames.push_back(output(prefix + std::to_string(k) + ".png"));
    return frames;
  }

  TempSession s;
};

TEST_F(Interpolate, FullJobGivesTheCoresFramesAndUndoes) {
  const imaging::Sequence views = imaging::copy_sequence(data().active_seq);
  fill_form("5", "Unidirectional");
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(frame->findChild<QLabel*>("information")
                    ->text()
                    .startsWith("The time needed for full interpolation is "));
    EXPECT_TRUE(
        frame->findChild<QLabel*>("information")->text().endsWith(". Choose one of the options below:"));
    EXPECT_TRUE(radio(frame, "Compute all frames")->isChecked());
    button(frame, "Submit")->click();
  });
  act(data(), [&](QWidget* frame) {
    auto* viewer = qobject_cast<app::SeqWithSlider*>(frame);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->tk_seq.size(), 5u);  // every frame appeared
    EXPECT_EQ(viewer->slider->value(), 5);
    EXPECT_EQ(viewer->slider->maximumWidth(), viewer->slider_room());
    EXPECT_EQ(progress_text(frame), "5 frames computed");
    EXPECT_TRUE(button(frame, "Save partial interpolation to resume later")->isHidden());
    EXPECT_TRUE(button(frame, "Resume interpolation")->isHidden());
    EXPECT_TRUE(button(frame, "Stop")->isHidden());
    button(frame, "Exit interpolation")->click();
  });
  app::run_tool(data(), "Interpolate");

  EXPECT_EQ(data().active_seq, core_frames(5, InterpolationAlgorithm::unidirectional));
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Interpolated"}));
  EXPECT_TRUE(data().history.unsaved());
  EXPECT_EQ(data().imseq.imformat, ".jpg");
  EXPECT_NE(testing_support::read_file(data().logfile).find(" - Interpolate launched\n"), std::string::npos);
  EXPECT_EQ(s.dialogs().unanswered(), 0u);

  app::run_tool(data(), "Undo");
  EXPECT_EQ(data().active_seq, views);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
}

TEST_F(Interpolate, CancelsAndBadResumeFilesChangeNothing) {
  const imaging::Sequence views = imaging::copy_sequence(data().active_seq);
  auto unchanged = [&] {
    EXPECT_EQ(data().active_seq, views);
    EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
    EXPECT_FALSE(data().history.unsaved());
  };
  // A sequence too short to interpolate is refused before the form.
  data().active_seq.resize(1);
  app::run_tool(data(), "Interpolate");
  EXPECT_EQ(s.dialogs().shown.back().text, "We need at least two images in the sequence");
  data().active_seq = imaging::copy_sequence(views);

  act(data(), [](QWidget* frame) { button(frame, "Cancel")->click(); });
  app::run_tool(data(), "Interpolate");
  unchanged();

  // The partial count must be a whole number above 1; "All" takes the entry away again.
  fill_form("5");
  act(data(), [&](QWidget* frame) {
    QPushButton* submit = button(frame, "Submit");
    auto* entry = frame->findChild<QLineEdit*>("partial");
    auto* highlight = frame->findChild<QFrame*>("highlight_partial");
    EXPECT_TRUE(highlight->isHidden());
    radio(frame, "Partial: compute only")->click();
    EXPECT_FALSE(highlight->isHidden());
    EXPECT_TRUE(highlight->property("highlighted").toBool());
    QCoreApplication::processEvents();
    frame->layout()->activate();
    EXPECT_EQ(highlight->width(), entry->width() + 4) << "a thin border around the entry";
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_NE(testing_support::widget_with_text<QLabel>(frame, " frames out of 5 and continue later"),
              nullptr);
    for (const auto& [text, accepted] : {std::pair{"1", false}, {"x", false}, {"2.5", false}, {"3", true}}) {
      entry->setText(text);
      EXPECT_EQ(submit->isEnabled(), accepted) << text;
      EXPECT_EQ(highlight->property("highlighted").toBool(), !accepted) << text;
    }
    entry->setText("1");
    radio(frame, "Compute all frames")->click();
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_TRUE(highlight->isHidden());
    button(frame, "Abort")->click();
  });
  app::run_tool(data(), "Interpolate");
  unchanged();

  // Resume: a cancelled dialog, a file that is not a resume file, a damaged one.
  s.dialogs().answer_path("");
  app::run_tool(data(), "Resume interpolation");
  EXPECT_EQ(s.dialogs().last_file_request.title, "Open previous interpolation data");
  ASSERT_EQ(s.dialogs().last_file_request.filetypes.size(), 1u);
  EXPECT_EQ(s.dialogs().last_file_request.filetypes[0].name, "Partial interpolations");
  EXPECT_EQ(s.dialogs().last_file_request.filetypes[0].patterns,
            QStringList{"partial_interpolation_data.kvr"});
  const fs::path damaged = dir / "out" / lenticular::resume_file_name;
  testing_support::write_file(damaged, "KVRESUME and not much more");
  for (const fs::path& file : {fs::path(first()), damaged}) {
    s.dialogs().shown.clear();
    s.dialogs().answer_path(qt(file));
    app::run_tool(data(), "Resume interpolation");
    ASSERT_EQ(s.dialogs().shown.size(), 2u) << file;
    EXPECT_EQ(s.dialogs().shown[1].title, "Error");
    EXPECT_TRUE(s.dialogs().shown[1].text.startsWith("Cannot resume from " + qt(file)))
        << s.dialogs().shown[1].text.toStdString();
  }
  unchanged();
}

// A job saved part way in the window and resumed (in the window, and by korvane-batch)
// gives the frames of one uninterrupted run; a job begun by korvane-batch resumes in the
// window.
// A long estimate wraps onto a second line, and the intro window grows to show it whole.
TEST(InterpolateIntro, ShowsEveryLineOfALongEstimate) {
  TempSession s;
  bool whole = false;
  act(s.data(), [&](QWidget* intro) {
    testing_support::settle();
    auto* information = intro->findChild<QLabel*>("information");
    whole = information->height() >= information->heightForWidth(information->width());
    button(intro, "Abort")->click();
  });
  tools::interpolation_intro(s.data(),
                             "The time needed for full interpolation is 28 minutes, 2 seconds. Choose one of "
                             "the options below:",
                             false, 13);
  EXPECT_TRUE(whole);
}

TEST_F(Interpolate, PartialJobSavedAndResumedEqualsOneRun) {
  const imaging::Sequence whole = core_frames(5, InterpolationAlgorithm::bi_directional);
  const fs::path out = dir / "out";
  testing_support::write_file(out / "blocker", "");
  const fs::path resume = out / lenticular::resume_file_name;

  fill_form("5");
  intro("2");
  act(data(), [&](QWidget* frame) {
    EXPECT_EQ(qobject_cast<app::SeqWithSlider*>(frame)->tk_seq.size(), 2u);
    EXPECT_TRUE(button(frame, "Save partial interpolation to resume later")->isEnabled());
    EXPECT_FALSE(button(frame, "Resume interpolation")->isEnabled());
    EXPECT_TRUE(button(frame, "Exit interpolation")->isEnabled());
    // A folder that cannot be written: the message, and the window stays.
    s.dialogs().answer_path(qt(out / "blocker" / "part_0.png"));
    button(frame, "Save partial interpolation to resume later")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_EQ(s.dialogs().shown.back().title, "Error");
    EXPECT_FALSE(fs::exists(resume));
    EXPECT_TRUE(button(frame, "Save partial interpolation to resume later")->isEnabled());
    s.dialogs().answer_path("");  // the dialog cancelled: nothing written
    button(frame, "Save partial interpolation to resume later")->click();
  });
  // A disk with room for the frames but not for the resume file, which holds the views, the
  // frames and the flows: neither is written, so no frames are left that cannot be resumed.
  std::optional<test_support::FileSizeLimit> full_disk;
  act(data(), [&](QWidget* frame) {
    EXPECT_FALSE(fs::exists(resume));
    EXPECT_TRUE(button(frame, "Resume interpolation")->isEnabled());
    full_disk.emplace(20000);
    s.dialogs().answer_path(qt(out / "part_0.png"));
    button(frame, "Save partial interpolation to resume later")->click();
  });
  act(data(), [&](QWidget* frame) {
    full_disk.reset();
    EXPECT_EQ(s.dialogs().shown.back().title, "Error");
    EXPECT_TRUE(s.dialogs().shown.back().text.contains("partial_interpolation_data.kvr"))
        << s.dialogs().shown.back().text.toStdString();
    EXPECT_FALSE(fs::exists(resume));
    EXPECT_FALSE(fs::exists(out / "part_0.png"));
    s.dialogs().answer_path(qt(out / "part_0.png"));
    button(frame, "Save partial interpolation to resume later")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_EQ(s.dialogs().shown.back().title, "Interpolate");
    EXPECT_EQ(s.dialogs().shown.back().text, "Partial interpolated sequence saved");
    EXPECT_FALSE(button(frame, "Save partial interpolation to resume later")->isEnabled());
    EXPECT_TRUE(fs::exists(resume));
    EXPECT_TRUE(fs::exists(out / "part_1.png"));
    EXPECT_FALSE(fs::exists(out / "part_2.png"));
    // korvane-batch goes on from the window's file.
    const auto run = test_support::run_batch("sequence interpolate --resume " + resume.string() + " " +
                                             this->out("batch_0.png"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(saved("batch_", 5), whole);
    s.dialogs().answer_path(qt(resume));
    button(frame, "Resume interpolation")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(
        frame->findChild<QLabel*>("information")->text().startsWith("3 frames remain to be computed."));
    EXPECT_TRUE(radio(frame, "Compute all remaining frames")->isChecked());
    button(frame, "Submit")->click();
  });
  press("Exit interpolation");
  app::run_tool(data(), "Interpolate");

  EXPECT_EQ(data().active_seq, whole);
  // The partial run is an output with its first frame; the whole job is a step, whose
  // views come from the folder of the saved frames.
  EXPECT_EQ(data().outputs, (std::vector<lenticular::Output>{{"Par. interpolated", out / "part_0.png"}}));
  EXPECT_EQ(testing_support::steps(data()), (QStringList{"Imported", "Interpolated"}));
  EXPECT_EQ(data().history.current().folder, out);
  EXPECT_EQ(data().root->windowTitle(), "Korvane 10*   [" + qt(out) + "]");
  EXPECT_EQ(data().softname, "Partially interpolated");
  EXPECT_EQ(data().imseq.alpha, "part_");  // a new save continues the saved frames' names
  EXPECT_EQ(data().paths["in"], out.string());
  EXPECT_FALSE(has_dialog("Warning", "Interpolation unsaved"));
  EXPECT_EQ(s.dialogs().unanswered(), 0u);

  // The other way round: begun by korvane-batch, finished in the window.
  fs::remove_all(out);
  const auto run = test_support::run_batch("sequence interpolate --n_int 5 --frames 3 " + first() + " " +
                                           this->out("b_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  s.dialogs().answer_path(qt(resume));  // no question: the interpolated views stay in the history
  intro();
  press("Exit interpolation");
  app::run_tool(data(), "Resume interpolation");
  EXPECT_EQ(data().active_seq, whole);
}

// "Stop" ends a long run between frames; the frames made stay and leaving them unsaved
// asks first. The viewer's slider answers while the frames are computed.
TEST_F(Interpolate, StopKeepsTheFramesAndAsksBeforeLeavingThemUnsaved) {
  const imaging::Sequence views = imaging::copy_sequence(data().active_seq);
  bool slider_answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* viewer = data().bc->findChild<app::SeqWithSlider*>("interpolation_progress");
    if (!viewer || viewer->tk_seq.size() < 3 || !data().long_work_running) return;
    QTest::keyClick(viewer->slider, Qt::Key_Home);
    slider_answered = viewer->slider->value() == 1;
    QTest::mouseClick(testing_support::button(viewer, "Stop"), Qt::LeftButton);
    poll.stop();
  });
  poll.start(0);
  fill_form("400");
  intro();
  std::size_t made = 0;
  act(data(), [&](QWidget* frame) {
    made = qobject_cast<app::SeqWithSlider*>(frame)->tk_seq.size();
    EXPECT_EQ(progress_text(frame), QString::number(made) + " frames computed");
    EXPECT_FALSE(button(frame, "Save partial interpolation to resume later")->isHidden());
    EXPECT_TRUE(button(frame, "Stop")->isHidden());
    // The keyboard went to the frames' slider, not to a button: Space and Return leave
    // the window as it is.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, qobject_cast<app::SeqWithSlider*>(frame)->slider);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(focus, key);
    testing_support::settle();
    EXPECT_TRUE(data().waits.waiting(frame));
    // "Save", then a cancelled save dialog, then "Cancel": the window stays with its frames.
    s.dialogs().answer_save(app::SaveChoice::save);
    s.dialogs().answer_path("");
    button(frame, "Exit interpolation")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(has_dialog("Warning", "Interpolation unsaved.\nDo you want to save before exit?"));
    s.dialogs().answer_save(app::SaveChoice::cancel);
    button(frame, "Exit interpolation")->click();
  });
  act(data(), [&](QWidget* frame) {
    EXPECT_TRUE(data().waits.waiting(frame));
    s.dialogs().answer_save(app::SaveChoice::discard);
    button(frame, "Exit interpolation")->click();
  });
  app::run_tool(data(), "Interpolate");

  EXPECT_TRUE(slider_answered);
  EXPECT_GE(made, 3u);
  EXPECT_LT(made, 400u);
  EXPECT_EQ(data().active_seq, views);
  EXPECT_EQ(testing_support::steps(data()), QStringList{"Imported"});
  EXPECT_EQ(data().outputs, (std::vector<lenticular::Output>{{"Par. interpolated", {}}}));
  EXPECT_EQ(s.dialogs().unanswered(), 0u);
}

}  // namespace
