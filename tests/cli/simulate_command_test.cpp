// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch simulate on prints made by korvane-batch interlace, checked as a viewer
// would: uniform views (view j a grey of its own) make every lens show one view, so the
// simulated picture tells which view each lens shows. A print made for the viewing
// distance shows one view across its width where a print at the lens's own pitch shows
// several; the right eye sees a view taken further right than the left eye's; a walk plays
// forth and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>

#include "imaging/io/codec.h"
#include "lenticular/numbers.h"
#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int views = 7;
constexpr double lens_lpi = 40, angle = 30, distance = 400;

int level_of(int view) { return 40 + 25 * view; }
/// The view whose grey is nearest `level`.
int view_of(int level) { return static_cast<int>(std::lround((level - 40) / 25.0)); }

class SimulateCommand : public ::testing::Test {
 protected:
  /// A print of seven uniform views at 720 ppi and `lpi`, with no targets: 150 mm across
  /// the lenses, 10 mm along them.
  fs::path make_print(double lpi, const std::string& direction = "LR", bool horizontal = false) {
    std::string names;
    for (int j = 1; j <= views; ++j) {
      const fs::path view = dir / ("view" + std::to_string(j) + ".png");
      imaging::Image image(30, 20, imaging::Mode::L);
      std::fill(image.data(), image.data() + image.byte_size(), static_cast<std::uint8_t>(level_of(j)));
      imaging::write_image(view, image);
      names += " " + view.string();
    }
    const fs::path print = dir / "print.png";
    fs::remove(print);
    const test_support::BatchRun made =
        test_support::run_batch("interlace --hppi 720 --lpi " + lenticular::format_decimal(lpi) +
                                (horizontal ? " --pictw 10 --picth 150 --orientation horizontal" : " --pictw 150 --picth 10") +
                                " --marginh 0 --tpos int --filter 0 --direction " + direction + " -o " + print.string() + names);
    EXPECT_EQ(made.status, 0) << made.err;
    return print;
  }

  /// The simulated picture of `print` seen from `eye`, and what the command said.
  imaging::Image simulate(const fs::path& print, double eye, std::string* said = nullptr) {
    const fs::path out = dir / "seen.png";
    const test_support::BatchRun r = test_support::run_batch(
        "simulate " + print.string() + " -o " + out.string() + " --lens-lpi " +
        lenticular::format_decimal(lens_lpi) + " --angle 30 --distance " + lenticular::format_decimal(distance) +
        " --eye " + lenticular::format_decimal(eye));
    EXPECT_EQ(r.status, 0) << r.err;
    if (said) *said = r.out;
    return imaging::read_image(out).image;
  }

  /// The views the lenses show along the middle row.
  static std::vector<int> views_seen(const imaging::Image& picture) {
    std::vector<int> seen;
    for (int x = 0; x < picture.width(); ++x) seen.push_back(view_of(picture.at(x, picture.height() / 2)));
    return seen;
  }

  test_support::TempDir dir;
};

// The pitch a print needs to show one view across its width from `distance`: the lens's
// own pitch corrected for the distance, L·D/(D + f), f the lens's focal length.
double corrected_lpi() {
  const double f = (25.4 / lens_lpi) / (2 * std::tan(angle * std::numbers::pi / 360));
  return lens_lpi * distance / (distance + f);
}

TEST_F(SimulateCommand, APrintForTheDistanceShowsOneViewAcrossItsWidthAndOneAtTheLensPitchSeveral) {
  const std::vector<int> corrected = views_seen(simulate(make_print(corrected_lpi()), 0));
  ASSERT_GT(corrected.size(), 200u);
  // Every lens shows the middle view (the middle of each cell).
  EXPECT_EQ(std::set<int>(corrected.begin(), corrected.end()), std::set<int>{4});

  const std::vector<int> uncorrected = views_seen(simulate(make_print(lens_lpi), 0));
  EXPECT_EQ(uncorrected[uncorrected.size() / 2], 4);
  EXPECT_GE(std::set<int>(uncorrected.begin(), uncorrected.end()).size(), 3u);
  EXPECT_NE(uncorrected.front(), uncorrected.back());
}

TEST_F(SimulateCommand, TheRightEyeSeesAViewTakenFurtherRight) {
  // Taken left to right, view 7 is the rightmost; right to left, view 1.
  for (const std::string direction : {"LR", "RL"}) {
    const fs::path print = make_print(corrected_lpi(), direction);
    const std::vector<int> left = views_seen(simulate(print, -32));
    const std::vector<int> right = views_seen(simulate(print, 32));
    const int centre = static_cast<int>(left.size()) / 2;
    if (direction == "LR")
      EXPECT_GT(right[centre], left[centre]);
    else
      EXPECT_LT(right[centre], left[centre]);
    // The words for an eye between them name the views the two pictures show.
    std::string said;
    simulate(print, 0, &said);
    std::ostringstream expected;
    expected << "Left eye sees view " << left.front() << " at the left edge, " << left[centre] << " at the centre, "
             << left.back() << " at the right edge.\nRight eye sees view " << right.front() << " at the left edge, "
             << right[centre] << " at the centre, " << right.back() << " at the right edge.";
    EXPECT_NE(said.find(expected.str()), std::string::npos) << direction << "\n" << said;
  }
}

TEST_F(SimulateCommand, AWalkPlaysTheEyeAcrossAndBack) {
  const fs::path print = make_print(corrected_lpi());
  const fs::path out = dir / "walk.gif";
  const test_support::BatchRun r = test_support::run_batch(
      "simulate " + print.string() + " -o " + out.string() +
      " --lens-lpi 40 --angle 30 --distance 400 --frames 4 --span 180");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("6 frames of "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the eye from -90.0 to 90.0 mm and back"), std::string::npos) << r.out;
  const imaging::Animation walk = imaging::read_animation(out);
  ASSERT_EQ(walk.frames.size(), 6u);  // 0 1 2 3 2 1
  std::vector<int> centre;
  for (const imaging::Image& frame : walk.frames)
    centre.push_back(view_of(frame.at(frame.width() / 2, frame.height() / 2)));
  // Walking right, the eye sees views taken further right (LR: higher numbers), then back.
  EXPECT_LT(centre[0], centre[1]);
  EXPECT_LT(centre[1], centre[2]);
  EXPECT_LT(centre[2], centre[3]);
  EXPECT_EQ(centre[4], centre[2]);
  EXPECT_EQ(centre[5], centre[1]);
  EXPECT_EQ(walk.frames[4], walk.frames[2]);
}

TEST_F(SimulateCommand, HorizontalLensesShowOneViewDownThePrint) {
  // Turned for horizontal lenses the print keeps its lenses' order down the rows; the eye
  // then moves down the print.
  const fs::path print = make_print(corrected_lpi(), "LR", true);
  const std::vector<int> seen = [&] {
    const imaging::Image picture = simulate(print, 0);
    std::vector<int> column;
    for (int y = 0; y < picture.height(); ++y) column.push_back(view_of(picture.at(picture.width() / 2, y)));
    return column;
  }();
  ASSERT_GT(seen.size(), 200u);
  EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), std::set<int>{4});
  // Moved down the print, the eye sees another view, both eyes the same, as the words say.
  std::string said;
  const imaging::Image lower = simulate(print, 40, &said);
  const int top = view_of(lower.at(lower.width() / 2, 0));
  const int centre = view_of(lower.at(lower.width() / 2, lower.height() / 2));
  const int bottom = view_of(lower.at(lower.width() / 2, lower.height() - 1));
  EXPECT_NE(centre, 4);
  EXPECT_NE(said.find("Both eyes see view " + std::to_string(top) + " at the top edge, " + std::to_string(centre) +
                      " at the centre, " + std::to_string(bottom) + " at the bottom edge."),
            std::string::npos)
      << said;
}

TEST_F(SimulateCommand, RefusalsSayWhatIsWrongAndWriteNothing) {
  const fs::path print = make_print(lens_lpi);
  const fs::path plain = dir / "plain.png";
  imaging::write_image(plain, imaging::Image(40, 10, imaging::Mode::L));
  const fs::path out = dir / "seen.png";
  struct Case {
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {plain.string() + " -o " + out.string() + " --angle 30 --distance 400",
       "Cannot simulate plain.png: the file does not record its lens grid (make the print again with Interlace)"},
      {print.string() + " -o " + out.string() + " --angle 30 --distance 0", "--distance must be a positive number"},
      {print.string() + " -o " + out.string() + " --angle 180 --distance 400", "--angle must lie between 0 and 180"},
      {print.string() + " -o " + (dir / "walk.png").string() + " --angle 30 --distance 400 --frames 4 --span 100",
       "a walk is written as a .gif file"},
      {print.string() + " -o " + out.string() + " --angle 30 --distance 400 --frames 4", "needs both --frames and --span"},
      {(dir / "missing.png").string() + " -o " + out.string() + " --angle 30 --distance 400", "missing.png"},
  };
  for (const Case& c : cases) {
    const test_support::BatchRun r = test_support::run_batch("simulate " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

}  // namespace
