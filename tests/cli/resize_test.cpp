// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch resize end to end: sizes, filter, resolution kept, and a clear message on
// standard error for every kind of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/io/codec.h"
#include "imaging/resample/resample.h"
#include "support/batch_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::run_batch;

class BatchResize : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(KORVANE_BUILD_DIR) / "batch_resize_test" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    imaging::Image image(40, 30, imaging::Mode::RGB);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>(x * 6 + y * 2 + b * 50);
    input = (dir / "in.png").string();
    imaging::write_image(input, image, imaging::Resolution{300, 150});
  }
  fs::path dir;
  std::string input;
};

TEST_F(BatchResize, ResizesAndKeepsTheResolution) {
  const imaging::ImageFile source = imaging::read_image(input);
  const std::string out = (dir / "out.png").string();
  ASSERT_EQ(run_batch("resize --size 17x45 --filter 1 " + input + " " + out).status, 0);
  const imaging::ImageFile result = imaging::read_image(out);
  EXPECT_TRUE(result.image == imaging::resize(source.image, 17, 45, imaging::Filter::Lanczos));
  EXPECT_EQ(result.resolution, source.resolution);

  ASSERT_EQ(run_batch("resize --width 25 --filter 3 " + input + " " + out).status, 0);
  const imaging::ImageFile widened = imaging::read_image(out);
  EXPECT_TRUE(widened.image == imaging::resize(source.image, 25, 30, imaging::Filter::Bicubic));
  EXPECT_EQ(widened.resolution, source.resolution);
}

// A wrong command line exits 2 with the message and the usage line; a job that fails
// exits 1 with one line. Resize once answered every mistake with 1.
TEST_F(BatchResize, FailuresSayWhatIsWrong) {
  const std::string out = (dir / "out.png").string();
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"resize --size 10x10 --filter 6 " + input + " " + out, 2},             // filter code out of range
      {"resize --size 10x10 --filter bicubic " + input + " " + out, 2},       // filter not a number
      {"resize --size 10x10 " + input + " " + out, 2},                        // no filter
      {"resize --size 10x10 " + input + " " + out + " --filter", 2},          // filter without a value
      {"resize --size 0x10 --filter 3 " + input + " " + out, 2},              // empty side
      {"resize --size 10 --filter 3 " + input + " " + out, 2},                // no height
      {"resize --size 2.5x10 --filter 3 " + input + " " + out, 2},            // not whole
      {"resize --width -3 --filter 3 " + input + " " + out, 2},               // negative
      {"resize --size 10x10 --width 10 --filter 3 " + input + " " + out, 2},  // both sizes
      {"resize --filter 3 " + input + " " + out, 2},                          // no size
      {"resize --width 10 --filter 3 " + input, 2},                           // no output
      {"resize --width 10 --filter 3 " + input + " " + input, 2},             // output is the input
      {"resize --width 10 --filter 3 " + (dir / "missing.png").string() + " " + out, 1},  // missing file
      {"resize --width 10 --filter 3 " + dir.string() + " " + out, 1},                    // a directory
      {"resize --width 10 --filter 3 " + input + " " + (fs::path(input) / "out.png").string(), 1},  // folder is a file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const test_support::BatchRun run = run_batch(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
    if (c.status == 2) {
      EXPECT_EQ(lines, 2) << run.err;
      EXPECT_NE(run.err.find("\nUsage: korvane-batch resize (--size WxH | --width W) --filter 0..5 IN OUT\n"),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(lines, 1) << run.err;
    }
  }
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
