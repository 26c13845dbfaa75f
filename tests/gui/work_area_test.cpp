// SPDX-License-Identifier: GPL-3.0-or-later
// The work area, the wait for a frame, and the exit command.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/exit_actions.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"

namespace {

// Checks the life of a frame in the work area: get_frame adds one, a tool waits on it through
// data.waits, and closing it or clearing the desktop ends that wait with a result that says which
// happened. Since wait_for blocks, the action that will end it is queued first and runs during the
// wait. The last test follows the exit command from the question about unsaved work to the log.
TEST(WorkArea, FramesAreCentredAndClearedWithTheDesktop) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  app::BackgroundCanvas& bc = *data.bc;
  EXPECT_EQ(bc.frame(), nullptr);
  app::clear_desktop(data);  // nothing to clear: no effect

  QFrame* frame = bc.get_frame();
  auto* layout = new QVBoxLayout(frame);
  auto* label = new QLabel("A tool's form");
  label->setFixedSize(400, 300);
  layout->addWidget(label);
  // The layout sets the frame's size only once events have run, so size and position are read
  // after this.
  testing_support::settle();
  EXPECT_EQ(bc.frame(), frame);
  EXPECT_GE(frame->width(), 400);
  EXPECT_EQ(frame->pos(),
            QPoint(bc.canvas_width() / 2 - frame->width() / 2, bc.canvas_height() / 2 - frame->height() / 2));
  EXPECT_EQ(frame->frameWidth(), 5);

  // A further frame does not remove the earlier one; frame() gives the newest.
  QFrame* second = bc.get_frame();
  EXPECT_EQ(bc.frames().size(), 2u);
  EXPECT_EQ(bc.frame(), second);

  app::clear_desktop(data);
  EXPECT_TRUE(bc.frames().empty());
  EXPECT_EQ(bc.frame(), nullptr);
  // The pointer is still used after the clear, so clearing has to hide a frame without deleting it
  // on the spot.
  EXPECT_FALSE(frame->isVisible());
}

TEST(WorkArea, FrameTallerThanTheWorkAreaScrolls) {
  testing_support::TempSession s;
  app::BackgroundCanvas& bc = *s.data().bc;
  QFrame* frame = bc.get_frame();
  auto* label = new QLabel("tall");
  label->setFixedSize(300, 2000);
  (new QVBoxLayout(frame))->addWidget(label);
  testing_support::settle();
  QScrollBar* bar = bc.verticalScrollBar();
  // The scroll range has to cover at least the part of the 2000 pixel label that does not fit.
  EXPECT_GE(bar->maximum() - bar->minimum(), 2000 - bc.canvas_height());
  EXPECT_EQ(frame->y(), 0) << "shown from its top";
  bar->setValue(bar->maximum());
  // QRect::bottom() is top + height - 1, hence the + 1.
  EXPECT_EQ(frame->geometry().bottom() + 1, bc.canvas_height()) << "scrolled to its bottom";
}

TEST(Wait, ReportsHowTheFrameClosed) {
  testing_support::TempSession s;
  app::Data& data = s.data();

  // One form serves all three waits below, so ending a wait must leave the form fit to be waited
  // on again.
  QFrame* form = data.bc->get_frame();
  auto* submit = new QPushButton("Submit", form);
  QObject::connect(submit, &QPushButton::clicked, [&] { data.waits.end(form, app::WaitResult::submitted); });
  data.waits.queue_action([submit](QWidget*) { submit->click(); });
  EXPECT_EQ(data.waits.wait_for(form), app::WaitResult::submitted);

  data.waits.queue_action([&](QWidget* frame) { data.waits.end(frame, app::WaitResult::cancelled); });
  EXPECT_EQ(data.waits.wait_for(form), app::WaitResult::cancelled);

  // File > "Clear desktop" while the tool waits: it is abandoned.
  data.waits.queue_action([&](QWidget*) { data.menu_actions.at("Clear desktop")->trigger(); });
  EXPECT_EQ(data.waits.wait_for(form), app::WaitResult::abandoned);
  // Each wait used up exactly the action queued for it; one left over would run in a later wait.
  EXPECT_EQ(data.waits.queued_actions(), 0u);
}

TEST(Wait, EarlierToolIsAbandonedWhenALaterOneClearsTheWorkArea) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QFrame* first = data.bc->get_frame();
  // Stays empty if the nested wait never runs, and an empty optional equals no WaitResult, so the
  // check below would fail.
  std::optional<app::WaitResult> second_result;
  bool first_waiting_during_second = false;
  // The user starts another tool from the menus while the first one waits.
  data.waits.queue_action([&](QWidget*) {
    app::clear_desktop(data);
    QFrame* second = data.bc->get_frame();
    // Queued from inside the first wait, so it runs in the second one, which is nested in it and
    // returns first. By then clear_desktop has already marked the first wait as abandoned.
    data.waits.queue_action([&, second](QWidget*) {
      first_waiting_during_second = data.waits.waiting(first);
      data.waits.end(second, app::WaitResult::submitted);
    });
    second_result = data.waits.wait_for(second);
  });
  EXPECT_EQ(data.waits.wait_for(first), app::WaitResult::abandoned);
  EXPECT_EQ(second_result, app::WaitResult::submitted);
  EXPECT_FALSE(first_waiting_during_second) << "the first wait already knows it is abandoned";
}

TEST(Exit, LogsTheExitLineAndAsksAboutUnsavedWork) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  imaging::Sequence views;
  views.emplace_back(4, 4, imaging::Mode::L);
  data.history.record(testing_support::session_state(std::move(views), "Interpolated"));  // never saved
  // Queued before exit_actions asks. Discarding lets the exit go on with the work unsaved.
  s.dialogs().answer_save(app::SaveChoice::discard);
  app::exit_actions(data);
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].kind, "save");
  EXPECT_EQ(s.dialogs().shown[0].title, "Exit warning");
  EXPECT_EQ(s.dialogs().shown[0].text, "The active sequence is not saved. Save it before you exit?");
  const std::string log = testing_support::read_file(data.logfile);
  // The launch line must still be there, so the exit line is added to the log and does not replace
  // it.
  EXPECT_NE(log.find(" - Korvane 10 launched\n"), std::string::npos);
  EXPECT_NE(log.find(" - Korvane 10 exit\n"), std::string::npos) << log;
  EXPECT_FALSE(data.root->isVisible());
}

}  // namespace
