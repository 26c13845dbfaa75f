// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/parallel.h"
#include "imaging/warp/warp.h"

using namespace imaging;

namespace {

const std::filesystem::path golden = std::filesystem::path(KORVANE_TEST_DIR) / "golden" / "warp";

/// A golden PNG in the mode it was stored in (grey, RGB or RGBA).
Image read_golden(const std::string& file) { return read_image(golden / file).image; }

/// Little-endian float32 values of a raw file (this machine is little-endian).
std::vector<float> read_f32(const std::string& file) {
  std::ifstream in(golden / file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

std::vector<std::vector<std::string>> golden_cases(const std::string& kind) {
  std::ifstream in(golden / "cases.txt");
  EXPECT_TRUE(in) << "missing tests/golden/warp/cases.txt";
  std::vector<std::vector<std::string>> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (!f.empty() && f[0] == kind) cases.push_back(f);
  }
  return cases;
}

Matrix3 matrix_of(const std::vector<std::string>& f, std::size_t first) {
  Matrix3 m{};
  for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = std::stod(f[first + i]);
  return m;
}

FlowField flow_of(const std::string& v_file, const std::string& u_file, int width, int height, int channels) {
  FlowField flow(width, height, channels);
  flow.v = read_f32(v_file);
  flow.u = read_f32(u_file);
  return flow;
}

/// Compares with the accepted reference: every sample equal, except ±1 where the fragile
/// mask is 255 (values within 1e-4 of a level). Returns a description of the first
/// mismatches, empty when all agree.
std::string compare(const Image& actual, const Image& expected, const Image* fragile) {
  if (actual.width() != expected.width() || actual.height() != expected.height() || actual.mode() != expected.mode())
    return "size or mode differs";
  std::ostringstream out;
  int bad = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      for (int b = 0; b < actual.bands(); ++b) {
        const int d = std::abs(actual.at(x, y, b) - expected.at(x, y, b));
        const int allowed = fragile && fragile->at(x, y, b) == 255 ? 1 : 0;
        if (d > allowed && bad++ < 5)
          out << " (" << x << "," << y << "," << b << "): " << int(actual.at(x, y, b)) << " vs "
              << int(expected.at(x, y, b));
      }
  if (bad) out << " — " << bad << " samples differ";
  return out.str();
}

}  // namespace

// Reference warps at every order, black and white outside, grey/RGB/RGBA, the pitch
// pattern's maps included.
TEST(Warp, ProjectiveMatchesReference) {
  const auto cases = golden_cases("projective");
  ASSERT_EQ(cases.size(), 90u);
  for (const auto& f : cases) {
    SCOPED_TRACE(f[1]);
    const Image input = read_golden(f[3]);
    const Image expected = read_golden(f[4]);
    const int order = std::stoi(f[6]);
    std::optional<Image> mask;
    // Nearest neighbour agrees everywhere. From bilinear on, a fragile sample (exact value
    // within 1e-4 of a level) may differ by one: where the exact value is whole, the
    // reference's rounding can leave it just below and truncate it one lower, while whole
    // values are snapped here.
    if (f[5] != "-" && order >= 1) mask = read_golden(f[5]);
    const Image actual = warp_projective(input, Projective(matrix_of(f, 8)), expected.width(), expected.height(),
                                         order, std::stod(f[7]));
    EXPECT_EQ(compare(actual, expected, mask ? &*mask : nullptr), "");
  }
}

// Per-pixel displacement warps at order 3 with the band's own clip range.
TEST(Warp, FlowMatchesReference) {
  const auto cases = golden_cases("flow");
  ASSERT_EQ(cases.size(), 6u);
  for (const auto& f : cases) {
    SCOPED_TRACE(f[1]);
    const Image input = read_golden(f[3]);
    const Image expected = read_golden(f[4]);
    std::optional<Image> mask;
    if (f[5] != "-") mask = read_golden(f[5]);
    const FlowField flow = flow_of(f[7], f[8], input.width(), input.height(), input.bands());
    const Image actual = warp_by_flow(input, flow, std::stod(f[6]));
    EXPECT_EQ(compare(actual, expected, mask ? &*mask : nullptr), "");
  }
}

namespace {

Image noise(int w, int h, Mode mode, unsigned seed) {
  Image im(w, h, mode);
  for (std::size_t i = 0; i < im.byte_size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    im.data()[i] = static_cast<std::uint8_t>(seed >> 23);
  }
  return im;
}

std::array<Point, 4> points_of(const std::vector<std::string>& f, std::size_t first) {
  std::array<Point, 4> p;
  for (int i = 0; i < 4; ++i) p[i] = {std::stod(f[first + 2 * i]), std::stod(f[first + 2 * i + 1])};
  return p;
}

}  // namespace

// Four-point estimates of the keystone, register and pitch-pattern cases.
TEST(Projective, FourPointsGiveTheReferenceMatrices) {
  const auto cases = golden_cases("homography");
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& f : cases) {
    SCOPED_TRACE(f[1]);
    const auto out = points_of(f, 2), in = points_of(f, 10);
    const Projective h = Projective::from_points(out, in);
    const Matrix3 expected = matrix_of(f, 18);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(h.matrix()[r][c], expected[r][c], 1e-9 * (1 + std::abs(expected[r][c])));
    for (int i = 0; i < 4; ++i) {
      const Point p = h.map(out[i]);
      EXPECT_NEAR(p.x, in[i].x, 1e-8);
      EXPECT_NEAR(p.y, in[i].y, 1e-8);
    }
  }
}

// The keystone worked example: view 1000 × 750, t = 0.5, α = 10°, three views. The frame
// corners mapped back through the first and last views' inverses give the common crop box.
TEST(Projective, KeystoneWorkedExampleCropCorners) {
  const std::array<Point, 4> frame{{{0, 0}, {1000, 0}, {0, 750}, {1000, 750}}};
  const std::array<Point, 4> first{{{-39.221272139213006, -35.65472206878173},
                                    {953.0667672581883, 29.9579606737429},
                                    {-39.221272139213006, 785.6547220687818},
                                    {953.0667672581883, 720.042039326257}}};
  const std::array<Point, 4> last{{{46.93323274181177, 29.9579606737429},
                                   {1039.221272139213, -35.65472206878173},
                                   {46.93323274181177, 720.042039326257},
                                   {1039.221272139213, 785.6547220687818}}};
  const Projective h_first = Projective::from_points(frame, first);
  const Projective h_last = Projective::from_points(frame, last);
  EXPECT_NEAR(h_first.matrix()[0][0], 1.1735218031285117, 1e-12);
  EXPECT_NEAR(h_first.matrix()[2][0], 0.00019015851770016968, 1e-15);
  EXPECT_NEAR(h_last.matrix()[1][0], -0.059915921347485836, 1e-12);
  const Point top_left = h_first.inverse().map(frame[0]);
  const Point bottom_right = h_last.inverse().map(frame[3]);
  EXPECT_NEAR(top_left.x, 33.42185209908562, 1e-9);
  EXPECT_NEAR(top_left.y, 30.382666920827024, 1e-9);
  EXPECT_NEAR(bottom_right.x, 966.5781479009149, 1e-9);
  EXPECT_NEAR(bottom_right.y, 719.617333079173, 1e-9);
  EXPECT_EQ(std::nearbyint(bottom_right.x) - std::nearbyint(top_left.x), 934);
  EXPECT_EQ(std::nearbyint(bottom_right.y) - std::nearbyint(top_left.y), 690);
  // The inverse undoes the transform.
  const Point back = h_first.map(h_first.inverse().map({250.5, 600.25}));
  EXPECT_NEAR(back.x, 250.5, 1e-9);
  EXPECT_NEAR(back.y, 600.25, 1e-9);
}

TEST(Projective, DegeneratePointSetsAreRejected) {
  const std::array<Point, 4> good{{{0, 0}, {10, 0}, {0, 10}, {10, 10}}};
  const std::array<Point, 4> collinear{{{0, 0}, {5, 5}, {10, 10}, {10, 0}}};
  const std::array<Point, 4> repeated{{{0, 0}, {10, 0}, {10, 0}, {10, 10}}};
  const std::array<Point, 4> not_finite{{{0, 0}, {10, 0}, {0, std::nan("")}, {10, 10}}};
  EXPECT_THROW(Projective::from_points(good, collinear), ImageError);
  EXPECT_THROW(Projective::from_points(collinear, good), ImageError);
  EXPECT_THROW(Projective::from_points(good, repeated), ImageError);
  EXPECT_THROW(Projective::from_points(not_finite, good), ImageError);
  EXPECT_THROW(Projective(Matrix3{{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}}), ImageError);
  EXPECT_THROW(Projective(Matrix3{{{1, 0, 1e308 * 10}, {0, 1, 0}, {0, 0, 1}}}), ImageError);
}

// The identity keeps every sample at every order (whole values are snapped, so a spline
// that returns 159.99999999 still gives 160).
TEST(Warp, IdentityKeepsTheImageAtEveryOrder) {
  const Image im = noise(23, 17, Mode::RGBA, 7);
  for (int order = 0; order <= 5; ++order) {
    SCOPED_TRACE(order);
    EXPECT_EQ(warp_projective(im, Projective(), 23, 17, order), im);
    FlowField still(23, 17, 4);
    EXPECT_EQ(warp_by_flow(im, still, 0.5, order), im);
  }
}

TEST(Warp, SameResultForOneAndTwoThreads) {
  const Image im = noise(211, 157, Mode::RGB, 3);
  const Projective h(Matrix3{{{0.97, 0.02, 3.5}, {-0.01, 1.03, -2.25}, {1e-4, -5e-5, 1}}});
  FlowField flow(211, 157, 3);
  for (std::size_t i = 0; i < flow.v.size(); ++i) {
    flow.v[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 3);
    flow.u[i] = static_cast<float>(std::cos(0.013 * static_cast<double>(i)) * 4);
  }
  std::vector<Image> results[2];
  for (int threads : {1, 2}) {
    set_thread_count(threads);
    for (int order : {0, 1, 3, 5}) results[threads - 1].push_back(warp_projective(im, h, 199, 161, order, 1.0));
    results[threads - 1].push_back(warp_by_flow(im, flow, 0.7));
  }
  set_thread_count(0);
  for (std::size_t i = 0; i < results[0].size(); ++i) EXPECT_EQ(results[0][i], results[1][i]) << i;
}

// NaN, huge and vanishing positions take the outside value; nothing reads outside the image.
TEST(Warp, BadMapsGiveTheOutsideValue) {
  const Image im = noise(16, 12, Mode::L, 5);
  // The vanishing line x = 8 crosses the output: positions there are infinite.
  const Projective vanishing(Matrix3{{{1, 0, 0}, {0, 1, 0}, {-0.125, 0, 1}}});
  for (int order : {0, 1, 2, 3, 4, 5}) {
    const Image out = warp_projective(im, vanishing, 16, 12, order, 1.0);
    EXPECT_EQ(out.at(8, 5), 255) << order;
    FlowField wild(16, 12, 1);
    wild.v[0] = std::numeric_limits<float>::quiet_NaN();
    wild.u[1] = 1e30f;
    wild.v[2] = -std::numeric_limits<float>::infinity();
    const Image warped = warp_by_flow(im, wild, 1.0, order, MapClip::unit_range);
    EXPECT_EQ(warped.at(0, 0), 0);
    EXPECT_EQ(warped.at(1, 0), 0);
    EXPECT_EQ(warped.at(2, 0), 0);
  }
  const Image empty;
  const Image white = warp_projective(empty, Projective(), 3, 2, 3, 1.0);
  EXPECT_EQ(white, Image(3, 2, Mode::L, imaging::white));
  EXPECT_THROW(warp_projective(im, Projective(), 4, 4, 6), ImageError);
  EXPECT_THROW(warp_projective(im, Projective(), -1, 4, 1), ImageError);
  EXPECT_THROW(warp_projective(im, Projective(), 4, 4, 1, 2.0), ImageError);
  EXPECT_THROW(warp_by_flow(im, FlowField(16, 12, 3), 0.5), ImageError);
  EXPECT_THROW(warp_by_flow(im, FlowField(16, 12, 1), std::nan("")), ImageError);
}
