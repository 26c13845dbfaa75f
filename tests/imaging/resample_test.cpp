// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling: the golden table, the padded variant against resizing the padded copy,
// and the invariants (constant images, thread counts, filter codes, bad sizes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "imaging/resample/convolve_x86.h"
#include "imaging/resample/resample_detail.h"
#include "support/test_images.h"

using imaging::Filter;
using imaging::Image;
using imaging::Mode;

namespace {

const std::string golden_dir = std::string(KORVANE_TEST_DIR) + "/golden/resample/";

constexpr Filter all_filters[] = {Filter::Nearest, Filter::Lanczos, Filter::Bilinear,
                                  Filter::Bicubic, Filter::Box,     Filter::Hamming};
constexpr Mode all_modes[] = {Mode::L, Mode::RGB, Mode::RGBA};

struct GoldenCase {
  std::string id, input, mode;
  int filter_code = 0, src_width = 0, src_height = 0, dst_width = 0, dst_height = 0;
  std::string expected, content, alpha;
};

std::vector<GoldenCase> golden_cases() {
  std::ifstream file(golden_dir + "cases.txt");
  std::vector<GoldenCase> cases;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenCase c;
    fields >> c.id >> c.input >> c.mode >> c.filter_code >> c.src_width >> c.src_height >> c.dst_width >>
        c.dst_height >> c.expected >> c.content >> c.alpha;
    if (!fields) throw std::runtime_error("Bad line in cases.txt: " + line);
    cases.push_back(c);
  }
  return cases;
}

Image noise(int width, int height, Mode mode, unsigned seed) {
  Image image(width, height, mode);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < image.byte_size(); ++i) image.data()[i] = static_cast<std::uint8_t>(random());
  return image;
}

/// A golden image, checked to be in the mode the case states.
Image read_golden(const std::string& name, Mode mode) {
  Image image = imaging::read_image(golden_dir + name).image;
  if (image.mode() != mode) throw std::runtime_error(name + " is not in mode " + imaging::mode_name(mode));
  return image;
}

std::string describe(const Image& image) {
  return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
         imaging::mode_name(image.mode());
}

}  // namespace

// Every golden case to the bit: the fixed-point arithmetic is the reference's own, so any
// difference is a fault (the target was within 1 everywhere and 99.9 % equal). On failure
// the actual, expected and difference images go to the build folder.
TEST(Resample, MatchesGoldenTable) {
  constexpr int hard_limit = 1;            // largest difference on any sample
  constexpr double max_fraction_off = 0;   // share of samples allowed to differ at all
  const std::vector<GoldenCase> cases = golden_cases();
  ASSERT_GE(cases.size(), 138u) << "cases.txt is incomplete";
  long long samples = 0, differing = 0;
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.id);
    const Mode mode = *imaging::mode_from_name(c.mode);
    const Image input = read_golden(c.input, mode);
    ASSERT_EQ(input.width(), c.src_width);
    ASSERT_EQ(input.height(), c.src_height);
    const Image expected = read_golden(c.expected, mode);
    const Image actual = imaging::resize(input, c.dst_width, c.dst_height, *imaging::filter_from_code(c.filter_code));
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    int worst = 0;
    Image difference(actual.width(), actual.height(), mode);
    for (std::size_t i = 0; i < actual.byte_size(); ++i) {
      const int d = std::abs(actual.data()[i] - expected.data()[i]);
      difference.data()[i] = static_cast<std::uint8_t>(std::min(255, d * 64));
      worst = std::max(worst, d);
      differing += d != 0;
    }
    samples += static_cast<long long>(actual.byte_size());
    if (worst > 0) {
      const std::string base = std::string(KORVANE_BUILD_DIR) + "/resample_" + c.id;
      imaging::write_image(base + "_actual.png", actual);
      imaging::write_image(base + "_expected.png", expected);
      imaging::write_image(base + "_difference.png", difference);
      std::cout << c.id << ": samples differ by up to " << worst << "; images in " << base << "_*.png\n";
    }
    EXPECT_LE(worst, hard_limit);
  }
  std::cout << "[ resample ] " << differing << " of " << samples << " golden samples differ\n";
  EXPECT_LE(static_cast<double>(differing), max_fraction_off * static_cast<double>(samples));
}

// The padded golden inputs are content on the left and white on the right: the padded
// variant on the left half alone must give the same pixels as the reference.
TEST(Resample, PaddedGoldensFromLeftHalfOnly) {
  for (const GoldenCase& c : golden_cases()) {
    if (c.content != "padded") continue;
    SCOPED_TRACE(c.id);
    const Mode mode = *imaging::mode_from_name(c.mode);
    const Image input = read_golden(c.input, mode);
    const Image left = imaging::crop(input, {0, 0, c.src_width / 2, c.src_height});
    const Image expected = read_golden(c.expected, mode);
    const Filter filter = *imaging::filter_from_code(c.filter_code);
    const Image padded =
        imaging::resize_width_padded(left, c.src_width, c.dst_width, c.dst_width, filter, 255);
    EXPECT_TRUE(padded == expected);
  }
}

// resize_width_padded equals cropping the resize of the padded copy, for the shapes the
// centred calibration uses (2n → round(2n·r)), every filter and mode, and several keeps.
TEST(Resample, PaddedEqualsCroppedResizeOfPaddedCopy) {
  struct Shape {
    int n;
    double r;
  };
  const Shape shapes[] = {{50, 0.75}, {48, 1.4955}, {1056, 0.9375}, {37, 0.9375}, {1, 1.4955}, {9, 0.75}};
  const std::uint8_t pads[] = {255, 0, 77};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    for (const Mode mode : all_modes) {
      const Image half = noise(shape.n, 3, mode, seed++);
      const int padded_width = 2 * shape.n;
      const int out_width = std::max(1, static_cast<int>(std::nearbyint(padded_width * shape.r)));
      for (const std::uint8_t pad : pads) {
        Image padded(padded_width, half.height(), mode, {pad, pad, pad, pad});
        imaging::paste(padded, half, 0, 0);
        for (const Filter filter : all_filters) {
          const Image whole = imaging::resize(padded, out_width, half.height(), filter);
          for (const int keep : {1, out_width / 2, out_width}) {
            if (keep == 0) continue;
            SCOPED_TRACE(describe(half) + " n=" + std::to_string(shape.n) + " out=" + std::to_string(out_width) +
                         " keep=" + std::to_string(keep) + " pad=" + std::to_string(pad) +
                         " filter=" + std::to_string(static_cast<int>(filter)));
            const Image kept = imaging::resize_width_padded(half, padded_width, out_width, keep, filter, pad);
            EXPECT_TRUE(kept == imaging::crop(whole, {0, 0, keep, half.height()}));
          }
        }
      }
    }
  }
  // Padding that the output does not reach, and no resampling at all.
  const Image half = noise(20, 2, Mode::RGB, 99);
  Image padded(40, 2, Mode::RGB, imaging::white);
  imaging::paste(padded, half, 0, 0);
  EXPECT_TRUE(imaging::resize_width_padded(half, 40, 40, 30, Filter::Bicubic, 255) ==
              imaging::crop(padded, {0, 0, 30, 2}));
  EXPECT_TRUE(imaging::resize_width_padded(half, 20, 15, 15, Filter::Lanczos, 255) ==
              imaging::resize(half, 15, 2, Filter::Lanczos));
}

TEST(Resample, PaddedRowsAreThePaddedResizeOfTheTurnedImage) {
  // Made row by row down the columns, the result turned back is what resize_width_padded
  // makes of the turned image, for every filter, mode and kind of resampling (shrinking,
  // widening, unchanged, padding reached or not).
  struct Shape {
    int height, padded, out, keep;
  };
  const Shape shapes[] = {{50, 100, 75, 38}, {48, 96, 144, 72}, {9, 18, 18, 12}, {1, 2, 3, 2}, {20, 40, 30, 30}};
  unsigned seed = 7;
  for (const Shape& shape : shapes)
    for (const Mode mode : all_modes)
      for (const Filter filter : all_filters) {
        SCOPED_TRACE(std::to_string(shape.height) + " rows, " + imaging::mode_name(mode) + " filter " +
                     std::to_string(static_cast<int>(filter)));
        const Image source = noise(5, shape.height, mode, seed++);
        const imaging::PaddedRowResampler rows(5, mode, shape.height, shape.padded, shape.out, shape.keep, filter,
                                               255);
        std::vector<Image> prepared;
        for (int y = 0; y < shape.height; ++y) {
          prepared.push_back(imaging::crop(source, {0, y, 5, y + 1}));
          rows.prepare(prepared.back().data());
        }
        Image made = Image::uninitialized(5, shape.keep, mode);
        for (int o = 0; o < shape.keep; ++o) {
          const auto [first, last] = rows.reads(o);
          std::vector<const std::uint8_t*> read;
          for (int s = first; s < std::min(last, shape.height); ++s) read.push_back(prepared[s].data());
          rows.resample(o, read.data(), made.row(o));
        }
        const Image turned = imaging::turn_quarter(source, imaging::Turn::CounterClockwise);
        const Image expected = imaging::resize_width_padded(turned, shape.padded, shape.out, shape.keep, filter, 255);
        EXPECT_TRUE(imaging::turn_quarter(made, imaging::Turn::CounterClockwise) == expected);
      }
}

// A constant opaque image stays exactly constant under every filter and size change.
TEST(Resample, BoxNearestEqualsCropThenResize) {
  // Boxes inside, across every edge, and wholly outside the image; enlarging and reducing.
  const Image image = test_support::smooth_image(37, 23, Mode::RGB);
  struct Case {
    imaging::Box box;
    int width, height;
  };
  for (const Case& c : {Case{{5, 3, 20, 13}, 80, 53}, Case{{-10, -4, 30, 40}, 55, 21}, Case{{-9, 0, 5, 23}, 14, 23},
                        Case{{40, 30, 50, 35}, 7, 3}, Case{{0, 0, 37, 23}, 37, 23}}) {
    EXPECT_EQ(imaging::resize_box_nearest(image, c.box, c.width, c.height),
              imaging::resize(imaging::crop(image, c.box), c.width, c.height, Filter::Nearest))
        << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom;
  }
  // Outside the image, a colour chosen for it: opaque black for RGBA.
  const Image rgba = test_support::smooth_image(20, 10, Mode::RGBA);
  const Image filled = imaging::resize_box_nearest(rgba, {-10, 0, 10, 10}, 20, 10, imaging::black);
  EXPECT_EQ(filled.at(3, 4, 0), 0);
  EXPECT_EQ(filled.at(3, 4, 3), 255);
  EXPECT_EQ(filled.at(15, 4, 3), rgba.at(5, 4, 3));
  // A box far larger than the image costs only its output.
  const Image huge = imaging::resize_box_nearest(image, {-1'000'000'000, -5, 1'000'000'000, 30}, 10, 10);
  EXPECT_EQ(huge.at(0, 0), 0);
  EXPECT_THROW(imaging::resize_box_nearest(image, {3, 3, 3, 9}, 4, 4), imaging::ImageError);
  EXPECT_THROW(imaging::resize_box_nearest(image, {0, 0, 9, 9}, 0, 4), imaging::ImageError);
}

TEST(Resample, ConstantImagesStayConstant) {
  const int sizes[][4] = {{37, 23, 16, 23}, {16, 12, 39, 12}, {50, 30, 33, 17}, {13, 9, 29, 21},
                          {7, 7, 1, 1},     {1, 20, 17, 20},  {300, 4, 7, 9}};
  for (const Mode mode : all_modes) {
    for (const imaging::Colour colour : {imaging::Colour{0, 0, 0, 255}, imaging::Colour{255, 255, 255, 255},
                                         imaging::Colour{1, 128, 254, 255}}) {
      for (const auto& s : sizes) {
        const Image input(s[0], s[1], mode, colour);
        const Image expected(s[2], s[3], mode, colour);
        for (const Filter filter : all_filters) {
          SCOPED_TRACE(describe(input) + " filter " + std::to_string(static_cast<int>(filter)));
          EXPECT_TRUE(imaging::resize(input, s[2], s[3], filter) == expected);
        }
      }
    }
  }
}

// Rows are split between threads in strips with their own row windows: any split,
// including more strips than cores, gives the same bytes.
TEST(Resample, SameOutputForAnyThreadCount) {
  const int sizes[][4] = {{101, 203, 57, 333}, {300, 130, 47, 130}, {60, 400, 60, 51}, {64, 90, 150, 191}};
  for (const Mode mode : all_modes) {
    for (const auto& s : sizes) {
      const Image input = noise(s[0], s[1], mode, 7);
      for (const Filter filter : all_filters) {
        imaging::set_thread_count(1);
        const Image single = imaging::resize(input, s[2], s[3], filter);
        const Image padded_single = imaging::resize_width_padded(input, 2 * s[0], s[2], s[2] / 2, filter, 255);
        for (const int threads : {2, 3, 7}) {
          SCOPED_TRACE(describe(input) + " filter " + std::to_string(static_cast<int>(filter)) + " threads " +
                       std::to_string(threads));
          imaging::set_thread_count(threads);
          EXPECT_TRUE(imaging::resize(input, s[2], s[3], filter) == single);
          EXPECT_TRUE(imaging::resize_width_padded(input, 2 * s[0], s[2], s[2] / 2, filter, 255) == padded_single);
        }
      }
    }
  }
  imaging::set_thread_count(0);
}

TEST(Resample, FilterCodes) {
  for (int code = 0; code <= 5; ++code) EXPECT_EQ(static_cast<int>(*imaging::filter_from_code(code)), code);
  EXPECT_FALSE(imaging::filter_from_code(-1));
  EXPECT_FALSE(imaging::filter_from_code(6));
}

TEST(Resample, UnchangedSizeIsACopy) {
  const Image input = noise(9, 5, Mode::RGBA, 3);  // semi-transparent: no premultiplied round trip
  for (const Filter filter : all_filters) EXPECT_TRUE(imaging::resize(input, 9, 5, filter) == input);
}

TEST(Resample, ImpossibleSizesThrow) {
  const Image input = noise(9, 5, Mode::RGB, 4);
  EXPECT_THROW(imaging::resize(input, 0, 5, Filter::Bicubic), imaging::ImageError);
  EXPECT_THROW(imaging::resize(input, 9, -1, Filter::Nearest), imaging::ImageError);
  EXPECT_THROW(imaging::resize(Image(), 3, 3, Filter::Bicubic), imaging::ImageError);
  EXPECT_THROW(imaging::resize_width_padded(input, 8, 6, 6, Filter::Bicubic, 255), imaging::ImageError);
  EXPECT_THROW(imaging::resize_width_padded(input, 18, 0, 0, Filter::Bicubic, 255), imaging::ImageError);
  EXPECT_THROW(imaging::resize_width_padded(input, 18, 12, 13, Filter::Bicubic, 255), imaging::ImageError);
  EXPECT_EQ(imaging::resize_width_padded(input, 18, 12, 0, Filter::Bicubic, 255).width(), 0);
}

// Every vector kernel this processor runs gives the bytes of the scalar one, including
// extreme weights near the borders and lengths that leave remainders.
TEST(Resample, VectorKernelsMatchScalar) {
  using namespace imaging::resample_detail;
  std::mt19937 random(5);
  const int sizes[][2] = {{37, 16}, {16, 39}, {3000, 472}, {1, 17}, {33, 10}, {7, 1}, {300, 1000}, {2112, 3159}};
  for (const Filter filter : all_filters) {
    if (filter == Filter::Nearest) continue;
    for (const auto& size : sizes) {
      const Coefficients c = compute_coefficients(size[0], size[1], size[1], filter);
      for (const int bands : {1, 3, 4}) {
        SCOPED_TRACE(std::to_string(size[0]) + " -> " + std::to_string(size[1]) + " bands " + std::to_string(bands) +
                     " filter " + std::to_string(static_cast<int>(filter)));
        std::vector<std::uint8_t> in(static_cast<std::size_t>(size[0]) * bands + row_slack);
        for (auto& v : in) v = static_cast<std::uint8_t>(random() % 3 == 0 ? 255 * (random() & 1) : random());
        std::vector<std::uint8_t> vector_out(static_cast<std::size_t>(size[1]) * bands);
        std::vector<std::uint8_t> scalar_out(vector_out.size());
        convolve_row_scalar(in.data(), scalar_out.data(), c, bands);
        convolve_row(in.data(), vector_out.data(), c, bands);
        EXPECT_EQ(vector_out, scalar_out);
#if KORVANE_RESAMPLE_X86
        if (has_avx2()) {
          convolve_row_avx2(in.data(), vector_out.data(), c, bands);
          EXPECT_EQ(vector_out, scalar_out) << "AVX2";
        }
        if (has_avx512()) {
          convolve_row_avx512(in.data(), vector_out.data(), c, bands);
          EXPECT_EQ(vector_out, scalar_out) << "AVX-512";
        }
#endif
      }
      // The vertical kernel over rows of several lengths.
      for (const std::size_t samples : {1u, 31u, 32u, 100u, 1417u}) {
        const int o = size[1] / 2;
        std::vector<std::vector<std::uint8_t>> rows(c.count[o], std::vector<std::uint8_t>(samples));
        std::vector<const std::uint8_t*> pointers;
        for (auto& row : rows) {
          for (auto& v : row) v = static_cast<std::uint8_t>(random() & 1 ? 255 : random());
          pointers.push_back(row.data());
        }
        std::vector<std::uint8_t> vector_out(samples), scalar_out(samples);
        std::vector<std::uint32_t> accumulator(samples);
        const std::int32_t* weights = &c.weights[static_cast<std::size_t>(o) * c.stride];
        convolve_rows(pointers.data(), weights, c.count[o], samples, vector_out.data(), accumulator.data());
        convolve_rows_scalar(pointers.data(), weights, c.count[o], samples, scalar_out.data(), accumulator.data());
        EXPECT_EQ(vector_out, scalar_out);
      }
    }
  }
}

// A reduction whose filter table could not be indexed is refused with a message, not a
// crash or an attempt to allocate it.
TEST(Resample, HugeFilterTableIsRefused) {
  using namespace imaging::resample_detail;
  EXPECT_THROW(compute_coefficients(2'000'000'000, 1, 1, Filter::Lanczos), imaging::ImageError);
  EXPECT_THROW(compute_coefficients(1'000'000'000, 20'000'000, 20'000'000, Filter::Lanczos), imaging::ImageError);
}
