// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/flow/synthesis.h"
#include "imaging/flow/tvl1.h"
#include "imaging/parallel.h"
#include "imaging/warp/warp.h"
#include "support/rendered_scene.h"

using namespace imaging;

namespace {

const std::filesystem::path golden = std::filesystem::path(KORVANE_TEST_DIR) / "golden" / "warp";

std::vector<float> read_f32(const std::string& file) {
  std::ifstream in(golden / file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);  // this machine is little-endian
  return values;
}

Image read_golden(const std::string& file) { return read_image(golden / file).image; }

/// A smooth texture moved by (dx, dy): moving(x, y) = texture(x − dx, y − dy).
Image texture(int w, int h, Mode mode, double dx, double dy) {
  Image im(w, h, mode);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < im.bands(); ++b) {
        const double X = x - dx, Y = y - dy;
        const double v = 128 + 50 * std::sin(X * 0.21 + Y * 0.07 + b) + 40 * std::sin(Y * 0.17 - X * 0.05) +
                         20 * std::sin((X + Y) * 0.4 + 2 * b);
        im.at(x, y, b) = static_cast<std::uint8_t>(std::lround(v));
      }
  return im;
}

float median_of(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

// reference(r, c) ≈ moving(r + v, c + u): content that moved by (+2.5, −1.25) between the
// reference and the moving image is found at u = 2.5, v = −1.25, in every band.
TEST(Flow, FindsAKnownShift) {
  const Image reference = texture(120, 90, Mode::RGB, 0, 0), moving = texture(120, 90, Mode::RGB, 2.5, -1.25);
  const FlowField flow = tvl1_flow(reference, moving);
  ASSERT_EQ(flow.channels, 3);
  for (int b = 0; b < 3; ++b) {
    std::vector<float> us, vs;
    for (int y = 10; y < 80; ++y)
      for (int x = 10; x < 110; ++x) {
        us.push_back(flow.u[flow.index(y, x, b)]);
        vs.push_back(flow.v[flow.index(y, x, b)]);
      }
    EXPECT_NEAR(median_of(us), 2.5, 0.05) << b;
    EXPECT_NEAR(median_of(vs), -1.25, 0.05) << b;
  }
}

TEST(Flow, SameResultForOneAndTwoThreads) {
  const Image reference = texture(67, 45, Mode::L, 0, 0), moving = texture(67, 45, Mode::L, 1.7, 0.4);
  set_thread_count(1);
  const FlowField one = tvl1_flow(reference, moving);
  set_thread_count(2);
  const FlowField two = tvl1_flow(reference, moving);
  set_thread_count(0);
  EXPECT_EQ(one.u, two.u);
  EXPECT_EQ(one.v, two.v);
}

TEST(Flow, BadInputIsReported) {
  EXPECT_THROW(tvl1_flow(Image(4, 4, Mode::L), Image(4, 5, Mode::L)), ImageError);
  EXPECT_THROW(tvl1_flow(Image(4, 4, Mode::L), Image(4, 4, Mode::RGB)), ImageError);
  Tvl1Settings bad;
  bad.tau = 0.5f;
  EXPECT_THROW(tvl1_flow(Image(4, 4, Mode::L), Image(4, 4, Mode::L), bad), ImageError);
  // Tiny and flat images give a zero flow, not a fault.
  const FlowField tiny = tvl1_flow(Image(1, 3, Mode::L, white), Image(1, 3, Mode::L, white));
  EXPECT_EQ(tiny.u, std::vector<float>(3, 0.0f));
  EXPECT_EQ(tvl1_flow(Image(), Image()).u.size(), 0u);
}

// Frames synthesised halfway between views of a rendered scene come closer to the true
// in-between views than a cross-fade does, also when the nearest objects move by a tenth
// of the width from view to view (where a coarse-to-fine search is easily trapped).
TEST(Flow, SynthesisedFramesBeatCrossFading) {
  constexpr int w = 320, h = 200;
  const struct {
    double parallax, margin_db;
  } cases[] = {{0.02, 3.0}, {0.10, 1.0}};
  for (const auto& c : cases) {
    double flow_db = 0, fade_db = 0;
    Image a = test_support::render_view(w, h, 0, c.parallax);
    for (int k = 0; k < 3; ++k) {
      Image b = test_support::render_view(w, h, k + 1, c.parallax);
      const Image truth = test_support::render_view(w, h, k + 0.5, c.parallax);
      const FlowField forward = tvl1_flow(b, a), backward = tvl1_flow(a, b);
      flow_db += test_support::psnr(synthesize_frame(a, b, forward, &backward, 0.5), truth) / 3;
      fade_db += test_support::psnr(blend_by_distance(a, b, 0.5), truth) / 3;
      a = std::move(b);
    }
    const std::string tag = std::to_string(static_cast<int>(std::lround(c.parallax * 100)));
    RecordProperty("flow_db_" + tag, std::to_string(flow_db));
    RecordProperty("fade_db_" + tag, std::to_string(fade_db));
    EXPECT_GT(flow_db, fade_db + c.margin_db)
        << "parallax " << c.parallax << ": " << flow_db << " dB against " << fade_db << " dB";
  }
}

// The reference synthesis: F and G from the stored flows, the frame rounded ties to even.
TEST(Synthesis, MatchesReference) {
  std::ifstream in(golden / "cases.txt");
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (f.empty() || f[0] != "synthesis") continue;
    ++cases;
    SCOPED_TRACE(f[1]);
    const double t = std::stod(f[3]);
    const Image a = read_golden(f[4]), b = read_golden(f[5]);
    const Image expected_f = read_golden(f[6]), expected_g = read_golden(f[7]), expected = read_golden(f[8]);
    FlowField forward(a.width(), a.height(), 3), backward(a.width(), a.height(), 3);
    forward.v = read_f32(f[9]);
    forward.u = read_f32(f[10]);
    const bool bi = f[2] == "bi_directional";
    if (bi) {
      backward.v = read_f32(f[11]);
      backward.u = read_f32(f[12]);
    }
    EXPECT_EQ(blend_by_distance(expected_f, expected_g, t), expected);
    EXPECT_EQ(warp_by_flow(a, forward, t), expected_f);
    EXPECT_EQ(warp_by_flow(b, bi ? backward : forward.negated(), 1 - t), expected_g);
    EXPECT_EQ(synthesize_frame(a, b, forward, bi ? &backward : nullptr, t), expected);
  }
  EXPECT_EQ(cases, 3);
  EXPECT_THROW(synthesize_frame(Image(2, 2, Mode::RGB), Image(2, 2, Mode::RGB), FlowField(2, 2, 3), nullptr, 1.5),
               ImageError);
}
