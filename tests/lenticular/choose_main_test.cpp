// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/seqedit/choose_main.h"
#include "lenticular/seqedit/truncate.h"
#include "lenticular/sequence/sequence_files.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

/// n one-pixel views whose grey value is their 1-based number.
imaging::Sequence numbered_views(int n) {
  imaging::Sequence views;
  // The cast to eight bits keeps numbers distinct only up to 255 views; a larger n would wrap.
  for (int k = 1; k <= n; ++k) views.emplace_back(1, 1, Mode::L, imaging::Colour{static_cast<std::uint8_t>(k), 0, 0, 0});
  return views;
}

// Reads each view's single pixel back as its number, so a reordered or doubled sequence can be
// compared as a plain list.
std::vector<int> numbers(const imaging::Sequence& views) {
  std::vector<int> result;
  for (const Image& view : views) result.push_back(view.at(0, 0));
  return result;
}

}  // namespace

TEST(ChooseMain, RotatesOrDoublesAroundTheChosenView) {
  struct Case {
    int n, chosen;
    std::vector<int> order;  // 1-based view numbers
    std::size_t centre;      // 0-based position of the chosen view
  };
  // The chosen view lands at index length / 2 of the result. With 5 views and view 1 chosen, the
  // order wraps round to 4, 5, 1, 2, 3 and index 2 holds view 1. The cases with 2 and 4 views show
  // each view twice, so 4 views give 8 entries and the second copy of view 1 sits at index 4; 6
  // views are only rotated.
  const Case cases[] = {
      {5, 1, {4, 5, 1, 2, 3}, 2},
      {3, 3, {2, 3, 1}, 1},
      {4, 1, {3, 4, 4, 1, 1, 2, 2, 3}, 4},
      {2, 2, {1, 2, 2, 1}, 2},
      {6, 1, {4, 5, 6, 1, 2, 3}, 3},
      {6, 6, {3, 4, 5, 6, 1, 2}, 3},
      {5, 3, {1, 2, 3, 4, 5}, 2},  // already the centre: unchanged, still a step
      {1, 1, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " views, view " + std::to_string(c.chosen));
    const imaging::Sequence result = choose_main(numbered_views(c.n), {c.chosen});
    EXPECT_EQ(numbers(result), c.order);
    EXPECT_EQ(result[c.centre].at(0, 0), c.chosen);
  }
  // View numbers are 1-based, so 0 and 6 lie just outside the five views.
  EXPECT_THROW(main_image_order(5, 0), SequenceError);
  EXPECT_THROW(main_image_order(5, 6), SequenceError);
}

TEST(Truncate, KeepsTheRangeOrRefusesIt) {
  // Both ends are 1-based and included.
  EXPECT_EQ(numbers(truncate_sequence(numbered_views(6), {2, 4})), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(numbers(truncate_sequence(numbered_views(6), {1, 6})), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Equal ends are refused as well as reversed ones, so a range must span at least two views.
  for (const TruncateSettings bad : {TruncateSettings{3, 3}, TruncateSettings{5, 2}}) {
    try {
      truncate_sequence(numbered_views(6), bad);
      ADD_FAILURE() << "no error for " << bad.first << ", " << bad.last;
    } catch (const SequenceError& e) {
      EXPECT_EQ(e.title(), "Error");
      EXPECT_STREQ(e.what(), "Last frame number must be greater than the first frame number.");
    }
  }
  // These ranges are in ascending order but reach past one end of the six views.
  EXPECT_THROW(truncate_sequence(numbered_views(6), {0, 3}), SequenceError);
  EXPECT_THROW(truncate_sequence(numbered_views(6), {2, 7}), SequenceError);
}
