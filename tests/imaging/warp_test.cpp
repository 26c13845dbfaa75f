// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "imaging/warp/warp.h"
#include "support/golden_png.h"

using namespace imaging;
using test_support::golden_dir;
using test_support::read_f32;
using test_support::read_golden_png;

namespace {

std::vector<std::vector<std::string>> golden_cases(const std::string& kind) {
  std::ifstream in(golden_dir("warp") / "cases.txt");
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
  flow.v = read_f32(golden_dir("warp") / v_file);
  flow.u = read_f32(golden_dir("warp") / u_file);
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
        const int allowed = fragile && fragile->at(x, y, b % fragile->bands()) == 255 ? 1 : 0;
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
    const Image input = read_golden_png(golden_dir("warp") / f[2]);
    const Image expected = read_golden_png(golden_dir("warp") / f[3]);
    const int order = std::stoi(f[5]);
    std::optional<Image> mask;
    // Nearest neighbour agrees everywhere. From bilinear on, a fragile sample (exact value
    // within 1e-4 of a level) may differ by one: where the exact value is whole, the
    // reference's rounding can leave it just below and truncate it one lower, while whole
    // values are snapped here.
    if (f[4] != "-" && order >= 1) mask = read_golden_png(golden_dir("warp") / f[4]);
    const Image actual = warp_projective(input, Projective(matrix_of(f, 7)), expected.width(), expected.height(),
                                         order, std::stod(f[6]));
    EXPECT_EQ(compare(actual, expected, mask ? &*mask : nullptr), "");
  }
}

// Per-pixel displacement warps at order 3 with the band's own clip range.
TEST(Warp, FlowMatchesReference) {
  const auto cases = golden_cases("flow");
  ASSERT_EQ(cases.size(), 6u);
  for (const auto& f : cases) {
    SCOPED_TRACE(f[1]);
    const Image input = read_golden_png(golden_dir("warp") / f[2]);
    const Image expected = read_golden_png(golden_dir("warp") / f[3]);
    std::optional<Image> mask;
    if (f[4] != "-") mask = read_golden_png(golden_dir("warp") / f[4]);
    const FlowField flow = flow_of(f[6], f[7], input.width(), input.height(), input.bands());
    const Image actual = warp_by_flow(input, flow, std::stod(f[5]));
    EXPECT_EQ(compare(actual, expected, mask ? &*mask : nullptr), "");
  }
}
