// SPDX-License-Identifier: GPL-3.0-or-later
// The lens simulation against its model on small hand-made prints: hand-worked cases to
// the digit, a table of eyes, distances, phases, apertures and lens pitches checked
// against the model evaluated another way (the box mean by fine sampling), horizontal
// lenses as the vertical case turned, bands and threads giving the same picture, and what
// the words beside the picture say.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/parallel.h"
#include "lenticular/display/lens_simulation.h"
#include "lenticular/display/lens_simulation_form.h"
#include "lenticular/setting_error.h"
#include "support/temp_dir.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

// 12 pixels across at one pixel per mm, cells of 4 pixels laid from pixel 4 (so lenses
// cover [0, 4), [4, 8), [8, 12)), pixel x holding 20·x.
SimulatedPrint ramp_print() {
  SimulatedPrint print;
  print.width = 12;
  print.length = 2;
  print.density = 25.4;
  print.cell = 4;
  print.origin = 4;
  print.views = 4;
  return print;
}

Image ramp_image(int width, int height) {
  Image image(width, height, Mode::L);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = static_cast<std::uint8_t>(20 * x % 256);
  return image;
}

// The model evaluated directly: lens centres and positions from the formulas, the box
// mean by 4000 samples across the aperture with the edge pixels continued.
std::vector<double> model_row(const std::vector<double>& row, const SimulatedPrint& print,
                              const LensSimulationSettings& settings) {
  const double q = settings.lens_lpi ? print.density / *settings.lens_lpi : print.cell;
  const double o = print.origin + settings.phase * q;
  const double mm = 25.4 / print.density;
  std::vector<double> out;
  for (long long k = -100000; k < 100000; ++k) {
    if (o + k * q < -1e-9 || o + (k + 1) * q > print.width + 1e-9) continue;
    const double X = (o + (k + 0.5) * q) * mm - print.width * mm / 2;
    const double tan_theta = (settings.eye - X) / settings.distance;
    const double t = 0.5 - tan_theta / (2 * std::tan(settings.angle * std::numbers::pi / 360));
    const double s = o + (k + t) * q;
    constexpr int samples = 4000;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
      const double x = s - settings.aperture / 2 + settings.aperture * (i + 0.5) / samples;
      const int pixel = std::clamp(static_cast<int>(std::floor(x)), 0, print.width - 1);
      sum += row[static_cast<std::size_t>(pixel)];
    }
    out.push_back(sum / samples);
  }
  return out;
}

LensSimulationSettings lens(double angle, double distance, double eye = 0, double phase = 0, double aperture = 1,
                            std::optional<double> lpi = std::nullopt) {
  return {lpi, angle, distance, eye, phase, aperture};
}

}  // namespace

TEST(LensSimulation, HandWorkedCases) {
  const SimulatedPrint print = ramp_print();
  const Image image = ramp_image(12, 2);
  struct Case {
    const char* what;
    LensSimulationSettings settings;
    std::vector<int> expected;
  };
  const double far = 1e12;  // an eye at infinity looks through every lens's centre
  const Case cases[] = {
      // Lens centres 2, 6, 10: the mean of [1.5, 2.5) is half of 20 and half of 40.
      {"eye at infinity", lens(90, far, 0, 0, 1), {30, 110, 190}},
      // Half a lens on: lenses [2, 6) and [6, 10), centres 4 and 8.
      {"phase one half", lens(90, far, 0, 0.5, 1), {70, 150}},
      // 90°, 10 mm, eye on the centre line: lens 0 (centre −4 mm) gives tan θ = 0.4,
      // t = 0.3, s = 1.2: the mean of [0.7, 1.7) is 0.3 × 0 + 0.7 × 20 = 14; lens 1 is
      // straight ahead (s = 6, 110); lens 2 mirrors lens 0: s = 10.8, [10.3, 11.3): 0.7 × 200
      // + 0.3 × 220 = 206.
      {"near eye", lens(90, 10, 0, 0, 1), {14, 110, 206}},
      // The same with an aperture of 3: lens 0 takes [−0.3, 2.7): 1.3 × 0 + 20 + 0.7 × 40,
      // over 3 = 16; lens 2 takes [9.3, 12.3): 0.7 × 180 + 200 + 1.3 × 220 = 612, over 3 = 204.
      {"aperture 3", lens(90, 10, 0, 0, 3), {16, 110, 204}},
      // An eye 1000 mm to the right at 10 mm: every lens looks far left, beyond the
      // print's edge, which continues its first pixel.
      {"beyond the edge", lens(90, 10, 1000, 0, 1), {0, 0, 0}},
      // A lens of 8 mm (3.175 lpi) laid at 4: one whole lens, [4, 12), centre 8 → 2 mm
      // right of the centre line; eye at 2 mm looks straight through it: s = 8 → 150.
      {"lens pitch of its own", lens(90, 10, 2, 0, 1, 3.175), {150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Image picture = simulate_lenses(image, print, lens_frame(print, c.settings));
    ASSERT_EQ(picture.width(), static_cast<int>(c.expected.size()));
    ASSERT_EQ(picture.height(), 2);
    for (int i = 0; i < picture.width(); ++i) {
      EXPECT_EQ(picture.at(i, 0), c.expected[static_cast<std::size_t>(i)]) << "lens " << i;
      EXPECT_EQ(picture.at(i, 1), picture.at(i, 0));
    }
  }
}

TEST(LensSimulation, EqualsTheModelWithinOneLevel) {
  // 97 pixels of an irregular row, cells of 6.37 pixels, at 150 pixels per inch.
  SimulatedPrint print;
  print.width = 97;
  print.length = 3;
  print.density = 150;
  print.cell = 6.37;
  print.origin = 47.77;
  print.views = 5;
  Image image(97, 3, Mode::RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 97; ++x)
      for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>((x * 37 + y * 11 + b * 101) % 256);
  const LensSimulationSettings table[] = {
      lens(30, 300, 0, 0, 1),
      lens(30, 300, -32, 0, 1),
      lens(30, 300, 45.5, 0, 1),
      lens(45, 80, 0, 0, 1),
      lens(20, 2000, 0, 0.3, 1),
      lens(30, 300, 0, -1.7, 1),
      lens(30, 300, 0, 0, 0.25),
      lens(30, 300, 0, 0, 4.6),
      lens(30, 500, 0, 0, 1, 23.4),
      lens(35, 150, 12, 0.5, 2, 24.1),
  };
  for (const LensSimulationSettings& settings : table) {
    SCOPED_TRACE("eye " + std::to_string(settings.eye) + ", distance " + std::to_string(settings.distance) +
                 ", phase " + std::to_string(settings.phase) + ", aperture " + std::to_string(settings.aperture));
    const Image picture = simulate_lenses(image, print, lens_frame(print, settings));
    for (int y = 0; y < 3; ++y)
      for (int b = 0; b < 3; ++b) {
        std::vector<double> row;
        for (int x = 0; x < 97; ++x) row.push_back(image.at(x, y, b));
        const std::vector<double> expected = model_row(row, print, settings);
        ASSERT_EQ(picture.width(), static_cast<int>(expected.size()));
        for (int i = 0; i < picture.width(); ++i)
          EXPECT_NEAR(picture.at(i, y, b), expected[static_cast<std::size_t>(i)], 1.0) << "lens " << i;
      }
  }
}

TEST(LensSimulation, HorizontalLensesAreTheVerticalCaseTurned) {
  SimulatedPrint print = ramp_print();
  print.width = 31;
  print.length = 9;
  print.cell = 5.3;
  print.origin = 15.9;
  Image vertical(31, 9, Mode::RGBA);
  Image horizontal(9, 31, Mode::RGBA);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 31; ++x)
      for (int b = 0; b < 4; ++b) {
        const auto v = static_cast<std::uint8_t>((x * 53 + y * 19 + b * 7) % 256);
        vertical.at(x, y, b) = v;
        horizontal.at(y, x, b) = v;
      }
  const LensSimulationSettings settings = lens(40, 25, 3, 0, 1.5);
  const Image across = simulate_lenses(vertical, print, lens_frame(print, settings));
  SimulatedPrint turned = print;
  turned.horizontal = true;
  // Rows handed over in uneven bands, as a file is read.
  LensSimulator simulator(turned, lens_frame(turned, settings), 9, 31, Mode::RGBA);
  for (int first = 0; first < 31; first += 7) {
    const int rows = std::min(7, 31 - first);
    Image band(9, rows, Mode::RGBA);
    for (int r = 0; r < rows; ++r) std::copy_n(horizontal.row(first + r), horizontal.stride(), band.row(r));
    simulator.add(band, first);
  }
  const Image along = simulator.take();
  ASSERT_EQ(along.width(), across.height());
  ASSERT_EQ(along.height(), across.width());
  for (int y = 0; y < along.height(); ++y)
    for (int x = 0; x < along.width(); ++x)
      for (int b = 0; b < 4; ++b) EXPECT_EQ(along.at(x, y, b), across.at(y, x, b));
}

TEST(LensSimulation, TheFileReadInBandsAndAnyThreadCountGiveOnePicture) {
  test_support::TempDir dir;
  SimulatedPrint print;
  print.width = 301;
  print.length = 700;
  print.density = 300;
  print.cell = 7.5;
  print.origin = 150;
  print.views = 6;
  Image image(301, 700, Mode::RGB);
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 301; ++x)
      for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>((x * 3 + y * 5 + b * 70) % 256);
  imaging::write_image(dir / "print.tif", image);
  const LensSimulationSettings settings = lens(30, 200, 0, 0, 2);
  const Image whole = simulate_lenses(image, print, lens_frame(print, settings));
  const auto frames = simulate_print_file(dir / "print.tif", print, settings, {-20.0, 0.0});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], whole);
  EXPECT_NE(frames[0], whole);
  imaging::set_thread_count(1);
  const Image one = simulate_lenses(image, print, lens_frame(print, settings));
  imaging::set_thread_count(0);
  EXPECT_EQ(one, whole);
}

TEST(LensSimulation, APrintFileIsLaidOnTheLensGridItRecords) {
  test_support::TempDir dir;
  const Image image(40, 30, Mode::RGB);
  const LensGrid grid{7.5, 15, 6, 40, Direction::RL, LensOrientation::Vertical};
  const auto write = [&](const std::string& name, const std::vector<imaging::ImageText>& text) {
    imaging::write_image(dir / name, image, imaging::Resolution{300, 150}, {.text = text});
    return dir / name;
  };
  // Across the lenses: the cell times its pitch, exactly (a PNG rounds its stored density).
  const SimulatedPrint vertical = read_simulated_print(write("v.png", {{lens_grid_key, lens_grid_text(grid)}}));
  EXPECT_EQ(vertical.width, 40);
  EXPECT_EQ(vertical.length, 30);
  EXPECT_EQ(vertical.density, 300);
  EXPECT_NEAR(vertical.length_density, 150, 0.02);
  EXPECT_EQ(vertical.cell, 7.5);
  EXPECT_EQ(vertical.origin, 15);
  EXPECT_EQ(vertical.views, 6);
  EXPECT_EQ(vertical.direction, Direction::RL);
  EXPECT_FALSE(vertical.horizontal);
  // Under horizontal lenses the lenses run along the rows: across them are the file's rows.
  LensGrid turned = grid;
  turned.orientation = LensOrientation::Horizontal;
  const SimulatedPrint horizontal = read_simulated_print(write("h.tif", {{lens_grid_key, lens_grid_text(turned)}}));
  EXPECT_TRUE(horizontal.horizontal);
  EXPECT_EQ(horizontal.width, 30);
  EXPECT_EQ(horizontal.length, 40);
  EXPECT_EQ(horizontal.length_density, 300);  // the file's horizontal density
  // Without a record, or with one that does not read, the message says so.
  const auto refusal = [&](const std::filesystem::path& file) {
    try {
      read_simulated_print(file);
    } catch (const LensSimulationError& error) {
      return std::string(error.what());
    }
    return std::string("no refusal");
  };
  EXPECT_EQ(refusal(write("plain.png", {})),
            "Cannot simulate plain.png: the file does not record its lens grid (make the print again with Interlace)");
  EXPECT_EQ(refusal(write("bad.jpg", {{lens_grid_key, "cell=0 origin=1 views=2 lpi=40 direction=LR orientation=vertical"}})),
            "Cannot simulate bad.jpg: its lens grid record does not read (\"cell=0 origin=1 views=2 lpi=40 "
            "direction=LR orientation=vertical\")");
  EXPECT_THROW(read_simulated_print(dir / "missing.png"), imaging::ImageIoError);
}

TEST(LensSimulation, RefusedSettingsAndPrintsWithoutAWholeLens) {
  const SimulatedPrint print = ramp_print();
  const LensSimulationSettings refused[] = {
      lens(30, 1000, 0, 0, 1, 0.0), lens(30, 1000, 0, 0, 1, -3.0), lens(0, 1000, 0, 0, 1), lens(180, 1000, 0, 0, 1), lens(30, 0, 0, 0, 1),
      lens(30, 1000, NAN, 0, 1),      lens(30, 1000, 0, INFINITY, 1), lens(30, 1000, 0, 0, 0), lens(30, 1000, 0, 0, 13),
  };
  for (const LensSimulationSettings& settings : refused) EXPECT_THROW(lens_layout(print, settings), SettingError);
  // A lens of 16 pixels does not fit on 12.
  EXPECT_THROW(lens_layout(print, lens(30, 1000, 0, 0, 1, 1.5875)), LensSimulationError);
  SimulatedPrint no_grid = print;
  no_grid.cell = 0;
  EXPECT_THROW(lens_layout(no_grid, lens(30, 1000)), LensSimulationError);
  EXPECT_THROW(walk_positions(0, 100), SettingError);
  EXPECT_THROW(walk_positions(3, -1), SettingError);
  EXPECT_EQ(walk_positions(5, 100), (std::vector<double>{-50, -25, 0, 25, 50}));
  EXPECT_EQ(walk_positions(1, 100), (std::vector<double>{0}));
}

TEST(LensSimulation, ViewSeenFollowsTheDirection) {
  SimulatedPrint print = ramp_print();  // 4 views in cells of 4 pixels from 4
  struct Case {
    Direction direction;
    bool horizontal;
    double s;
    int view;
  };
  const Case cases[] = {
      {Direction::RL, false, 4.2, 1}, {Direction::RL, false, 7.9, 4}, {Direction::RL, false, 1.5, 2},
      {Direction::LR, false, 4.2, 4}, {Direction::LR, false, 7.9, 1}, {Direction::LR, false, 1.5, 3},
      {Direction::LR, true, 4.2, 4}, {Direction::RL, true, 4.2, 1},
  };
  for (const Case& c : cases) {
    print.direction = c.direction;
    print.horizontal = c.horizontal;
    EXPECT_EQ(view_seen(print, c.s), c.view) << c.s;
  }
  print.views = 0;
  EXPECT_FALSE(view_seen(print, 4.2));
}

TEST(LensSimulation, VisualPitchIsTheLensAPrintForThatDistanceNeeds) {
  // A print at L·D/(D + f) looks, from D, like one view across the width under a lens of L.
  const double L = 40, D = 600, angle = 30;
  const double f = (25.4 / L) / (2 * std::tan(angle * std::numbers::pi / 360));
  const double print_lpi = L * D / (D + f);
  SimulatedPrint print;
  print.width = 2000;
  print.density = 720;
  print.cell = 720 / print_lpi;
  print.origin = 1000;
  print.views = 12;
  const LensReading reading = lens_reading(print, lens(angle, D, 0, 0, 1));
  EXPECT_NEAR(reading.visual_pitch, L, 1e-9);
  EXPECT_NEAR(reading.lens_lpi, print_lpi, 1e-9);
  // From the same distance the eyes see one view each across the whole width under the
  // visual pitch, the right eye a view taken further right (LR: a higher number).
  const LensReading through = lens_reading(print, lens(angle, D, 0, 0, 1, L));
  EXPECT_EQ(through.left_eye[0], through.left_eye[1]);
  EXPECT_EQ(through.left_eye[2], through.left_eye[1]);
  EXPECT_EQ(through.right_eye[0], through.right_eye[2]);
  EXPECT_GT(through.right_eye[1], through.left_eye[1]);
  EXPECT_NE(lens_reading_text(reading).find("Visual pitch: 40.0 lpi"), std::string::npos);
}

TEST(LensSimulation, ShownAtTrueSizeOrFitted) {
  SimulatedPrint print = ramp_print();  // 3 lenses of 4 mm, 2 rows of 1 mm
  print.length_density = 25.4;
  const LensLayout layout = lens_layout(print, lens(30, 1000));
  EXPECT_EQ(shown_size(print, layout, 4, true, 10, 10), (ShownSize{48, 8}));
  EXPECT_EQ(shown_size(print, layout, 4, false, 100, 100), (ShownSize{100, 16}));
  print.horizontal = true;  // the lenses then run down the picture
  EXPECT_EQ(shown_size(print, layout, 4, true, 10, 10), (ShownSize{8, 48}));
  EXPECT_EQ(along_factor(2120, 700), 3);
  EXPECT_EQ(along_factor(500, 700), 1);
}
