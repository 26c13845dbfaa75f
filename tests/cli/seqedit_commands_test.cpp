// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence main, truncate, compact and shift end to end on tiny sequences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/io/codec.h"
#include "support/batch_run.h"
#include "support/sequence_folders.h"

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using test_support::run_batch;

namespace {

class SeqEditCommand : public ::testing::Test, protected test_support::SequenceFolders {
 protected:
  /// view1.png … viewN.png; view k is one grey level 10 × k.
  void write_views(int n) {
    SequenceFolders::write_views(
        n, [](int k) { return Image(6, 4, Mode::RGB, imaging::Colour{static_cast<std::uint8_t>(10 * k), 0, 0, 0}); });
  }
  int level(const std::string& name) const { return output(name).at(0, 0); }
};

}  // namespace

TEST_F(SeqEditCommand, MainAndTruncate) {
  write_views(4);
  auto run = run_batch("sequence main --view 1 " + first() + " " + out("m_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("view 1 of 4 is view 5 of 8"), std::string::npos) << run.output;
  const int order[] = {3, 4, 4, 1, 1, 2, 2, 3};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(level("m_" + std::to_string(k) + ".png"), 10 * order[k]) << k;

  run = run_batch("sequence truncate --first 2 --last 3 " + first() + " " + out("t_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(level("t_0.png"), 20);
  EXPECT_EQ(level("t_1.png"), 30);
  EXPECT_FALSE(fs::exists(dir / "out" / "t_2.png"));
  run = run_batch("sequence truncate --first 3 --last 3 " + first() + " " + out("u_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Last frame number must be greater than the first frame number."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out" / "u_0.png"));

  fs::remove(dir / "in" / "view2.png");  // one view before the gap
  run = run_batch("sequence main --view 1 " + first() + " " + out("one_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("We need at least two images in the sequence"), std::string::npos) << run.output;
}

TEST_F(SeqEditCommand, CompactAndShift) {
  write_views(5);
  // Five views to three at slider 60: σ = 5 / 3 × 0.6 = 1.0, the worked weights.
  auto run = run_batch("sequence compact --pictw 100 --picth 50 --nim_av 3 --lpi 40 --slider 60 " + first() + " " +
                       out("c_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Degree of blurring: 1.0 (at most 1.67)"), std::string::npos) << run.output;
  // Symmetric weights around view 3 (level 30) give 30, snapped rather than truncated to 29.
  EXPECT_EQ(level("c_1.png"), 30);
  // Balance 1 and 2: shift −1.5, step round(2 × 1.5 / 4) = 1, window 12 − 4, 4 pixels wide.
  run = run_batch("sequence shift --balance 1,2 " + first() + " " + out("s_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Balanced: shift -1.5 pixels, step 1/2"), std::string::npos) << run.output;
  EXPECT_EQ(output("s_4.png").width(), 4);
  run = run_batch("sequence shift --focus 1000 " + first() + " " + out("s_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("too large"), std::string::npos) << run.output;
}
