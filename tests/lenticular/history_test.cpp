// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/session/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

/// n views of 10 × 10 grey pixels (100 bytes each), each in a buffer of its own.
imaging::Sequence views(int n, std::uint8_t grey = 0) {
  imaging::Sequence made;
  for (int k = 0; k < n; ++k) made.emplace_back(10, 10, Mode::L, imaging::Colour{grey, 0, 0, 0});
  return made;
}

SessionState state(imaging::Sequence made, const std::string& step, double par = 1) {
  SessionState s;
  s.views = std::move(made);
  s.picture.PAR = PixelAspect::decimal(par);
  s.folder = "/shoot";
  s.step = step;
  return s;
}

/// The state on show with `changed` of its views made anew (as a tool that changes some
/// views leaves the others shared).
SessionState step_from(const History& history, const std::string& step, std::size_t changed) {
  imaging::Sequence next = imaging::share_sequence(history.current().views);
  for (std::size_t i = 0; i < changed && i < next.size(); ++i) next[i] = Image(10, 10, Mode::L);
  return state(std::move(next), step, history.current().picture.PAR.value);
}

std::vector<std::string> listed(const History& history) {
  std::vector<std::string> names;
  for (const HistoryEntry& entry : history.entries())
    names.push_back((entry.place == StepPlace::current  ? "[" + entry.step + "]"
                     : entry.place == StepPlace::undone ? "(" + entry.step + ")"
                                                        : entry.step));
  return names;
}

History imported(int n = 4) {
  History history;
  history.start(state(views(n), imported_step));
  return history;
}

}  // namespace

TEST(History, StepsUndoRedoAndANewStepDroppingTheUndone) {
  History history = imported();
  EXPECT_FALSE(history.can_undo());
  EXPECT_FALSE(history.can_redo());
  EXPECT_FALSE(history.unsaved());
  EXPECT_EQ(listed(history), (std::vector<std::string>{"[Imported]"}));

  history.record(step_from(history, "Cropped", 4));
  history.record(step_from(history, "Focused", 4));
  EXPECT_EQ(listed(history), (std::vector<std::string>{"Imported", "Cropped", "[Focused]"}));
  EXPECT_TRUE(history.unsaved());

  history.undo();
  history.undo();
  EXPECT_EQ(listed(history), (std::vector<std::string>{"[Imported]", "(Cropped)", "(Focused)"}));
  EXPECT_FALSE(history.can_undo());
  EXPECT_FALSE(history.unsaved());  // the imported views are on show again
  history.undo();                   // nothing further back: nothing moves
  EXPECT_EQ(history.current().step, "Imported");

  history.redo();
  EXPECT_EQ(history.current().step, "Cropped");
  EXPECT_TRUE(history.can_redo());
  history.record(step_from(history, "Enhanced", 4));
  EXPECT_EQ(listed(history), (std::vector<std::string>{"Imported", "Cropped", "[Enhanced]"}));
  EXPECT_FALSE(history.can_redo());
  history.redo();
  EXPECT_EQ(history.current().step, "Enhanced");
}

TEST(History, EachStateKeepsItsViewsPictureAndFolder) {
  History history;
  SessionState first = state(views(3, 10), imported_step, 1);
  history.start(std::move(first));
  SessionState resized = state(views(3, 20), "Resize", 2.5);
  resized.picture.width = 100;
  resized.folder = "/shoot";
  history.record(std::move(resized));
  SessionState registered = state(views(3, 30), "Registered", 1);
  registered.folder = "/results";
  history.record(std::move(registered));

  history.undo();
  EXPECT_EQ(history.current().views.front().at(0, 0), 20);
  EXPECT_EQ(history.current().picture.PAR.value, 2.5);
  EXPECT_EQ(history.current().picture.width, 100);
  history.undo();
  EXPECT_EQ(history.current().picture.PAR.value, 1);
  EXPECT_FALSE(history.current().picture.width);
  history.redo();
  history.redo();
  EXPECT_EQ(history.current().folder, "/results");
}

TEST(History, APictureDefinedWhileAStateIsOnShowComesBackWithIt) {
  History history = imported();
  Picture defined = history.current().picture;
  defined.width = 100;
  defined.height = 150;
  defined.defined = true;
  history.keep_picture(defined);
  history.record(step_from(history, "Cropped", 4));
  history.undo();
  EXPECT_EQ(history.current().picture, defined);
}

TEST(History, ResetReturnsToTheImportedViewsAsAStepThatCanBeUndone) {
  History history;
  SessionState first = state(views(2, 7), imported_step, 1);
  const void* pixels = first.views.front().data();
  history.start(std::move(first));
  EXPECT_FALSE(history.can_undo());

  history.reset(history.current().picture);  // the original is on show: nothing to reset
  EXPECT_EQ(history.entries().size(), 1u);

  // A free-change resize to PAR 2.5 with a picture 100 mm wide, then Reset: the imported
  // views with their own PAR, the picture refitted to them.
  SessionState resized = state(views(2, 9), "Resize", 2.5);
  resized.picture.width = 100;
  resized.picture.height = 40;
  resized.picture.fitting = fit_horizontal;
  history.record(std::move(resized));
  history.reset(history.current().picture);
  EXPECT_EQ(history.current().step, "Reset");
  EXPECT_EQ(history.current().views.front().data(), pixels);
  EXPECT_EQ(history.current().picture.PAR.value, 1);
  EXPECT_EQ(history.current().picture.width, 100);
  EXPECT_EQ(history.current().picture.height, 100);  // 10 × 10 views, square pixels
  EXPECT_TRUE(history.shows_original());
  EXPECT_FALSE(history.unsaved());  // the imported views, which need no saving

  history.undo();
  EXPECT_EQ(history.current().step, "Resize");
  EXPECT_EQ(history.current().picture.PAR.value, 2.5);
  EXPECT_TRUE(history.unsaved());
}

TEST(History, UnsavedComparesTheViewsOnShowWithTheLastSaved) {
  History history = imported();
  history.record(step_from(history, "Cropped", 4));
  history.mark_saved();
  EXPECT_FALSE(history.unsaved());
  history.undo();
  EXPECT_TRUE(history.unsaved());  // the imported views are not the ones last saved
  history.redo();
  EXPECT_FALSE(history.unsaved());

  // The same pixels under another PAR are other views.
  SessionState stretched = state(imaging::share_sequence(history.current().views), "Resize", 2);
  history.record(std::move(stretched));
  EXPECT_TRUE(history.unsaved());

  // A history begun without an import has nothing saved.
  History resumed;
  resumed.record(state(views(2), "Interpolated"));
  EXPECT_TRUE(resumed.unsaved());
  EXPECT_EQ(resumed.original(), nullptr);
  EXPECT_FALSE(resumed.can_undo());
  resumed.reset(resumed.current().picture);  // no original: nothing happens
  EXPECT_EQ(resumed.entries().size(), 1u);
}

TEST(History, StatesShareTheViewsAStepDidNotChange) {
  History history = imported(4);  // 400 bytes, also the original
  EXPECT_EQ(history.held_bytes(), 400u);
  EXPECT_EQ(history.undo_bytes(), 0u);
  history.record(step_from(history, "one view", 1));
  EXPECT_EQ(history.held_bytes(), 500u);
  EXPECT_EQ(history.undo_bytes(), 0u);  // the views on show and the original hold all
  history.record(step_from(history, "two views", 2));
  EXPECT_EQ(history.held_bytes(), 700u);
  EXPECT_EQ(history.undo_bytes(), 100u);  // the first step's new view, for Undo alone
}

TEST(History, PastTheBudgetTheOldestStatesAreLetGo) {
  History history = imported(4);
  history.set_budget(250);
  for (int k = 1; k <= 5; ++k) history.record(step_from(history, "step " + std::to_string(k), 4));
  // Each step makes four new views (400 bytes): the budget cannot hold one earlier state
  // beside the views on show, so every older state is let go, oldest first.
  EXPECT_LE(history.undo_bytes(), 250u);
  EXPECT_EQ(listed(history), (std::vector<std::string>{"[step 5]"}));
  EXPECT_EQ(history.let_go(), 5u);
  EXPECT_FALSE(history.can_undo());
  ASSERT_NE(history.original(), nullptr);  // Reset still reaches the imported views
  history.reset(history.current().picture);
  EXPECT_EQ(listed(history), (std::vector<std::string>{"[Reset]"}));  // step 5 went past the budget too
  EXPECT_EQ(history.let_go(), 6u);

  // A larger budget keeps the latest states, oldest let go first.
  History roomy = imported(4);
  roomy.set_budget(800);
  for (int k = 1; k <= 5; ++k) roomy.record(step_from(roomy, "step " + std::to_string(k), 4));
  EXPECT_EQ(listed(roomy), (std::vector<std::string>{"step 3", "step 4", "[step 5]"}));
  EXPECT_EQ(roomy.let_go(), 3u);
  EXPECT_EQ(roomy.undo_bytes(), 800u);

  // Lowering the budget after an Undo lets go of the farthest undone state when nothing
  // older is left.
  roomy.undo();
  roomy.undo();
  roomy.set_budget(400);
  EXPECT_EQ(listed(roomy), (std::vector<std::string>{"[step 3]", "(step 4)"}));
}
