// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence import and numbered saving on a small fixture sequence written to a temporary folder.
#include "lenticular/sequence/sequence_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "imaging/io/codec.h"
#include "imaging/parallel.h"
#include "support/icc_profiles.h"

namespace fs = std::filesystem;
using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

class SequenceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("korvane_seq_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  void view(const std::string& name, int w = 6, int h = 4, std::uint8_t value = 10,
            std::optional<imaging::Resolution> res = std::nullopt) {
    imaging::write_image(folder / name, Image(w, h, Mode::RGB, {value, value, value, 255}), res);
  }
  void marker(const std::string& name, const std::string& text = "") { std::ofstream(folder / name) << text; }

  fs::path folder;
};

}  // namespace

TEST_F(SequenceFolder, ReadsConsecutiveFilesAndStopsAtTheGap) {
  for (const char* n : {"a9.png", "a10.png", "a11.png", "a13.png"}) view(n);
  const SequenceLocation loc = locate_sequence(folder / "a9.png");
  const auto paths = sequence_paths(loc);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths.back().filename(), "a11.png");
  EXPECT_EQ(sequence_paths(locate_sequence(folder / "a10.png")).size(), 2u);  // starts at the chosen file
}

TEST_F(SequenceFolder, LaterFilesOfAnotherSizeAreResizedToTheFirst) {
  view("v1.png", 6, 4, 10, imaging::Resolution{300, 150});
  view("v2.png", 12, 8, 200);
  const LoadedSequence seq = read_sequence(sequence_paths(locate_sequence(folder / "v1.png")), imaging::Filter::Bicubic);
  ASSERT_EQ(seq.images.size(), 2u);
  EXPECT_EQ(seq.images[1].width(), 6);
  EXPECT_EQ(seq.images[1].at(3, 2, 1), 200);  // a uniform view stays uniform
  EXPECT_EQ(import_pixel_aspect(read_markers(folder), seq.first_resolution, {}).value, 0.5);
}

TEST_F(SequenceFolder, MarkersAndPixelAspect) {
  EXPECT_FALSE(read_markers(folder).dir);
  marker("RL.txt");
  EXPECT_EQ(read_markers(folder).dir, "RL");
  marker("LR.txt");
  EXPECT_EQ(read_markers(folder).dir, "LR");  // LR wins

  const PixelAspect previous = PixelAspect::decimal(0.7);
  EXPECT_EQ(import_pixel_aspect({}, imaging::Resolution{72, 72}, previous), PixelAspect::decimal(1.0));
  EXPECT_EQ(import_pixel_aspect({}, std::nullopt, previous), PixelAspect{});
  EXPECT_EQ(import_pixel_aspect({}, imaging::Resolution{0, 72}, previous), previous);

  // Densities whose rounded ratio no saved file could carry count as missing ones.
  EXPECT_EQ(import_pixel_aspect({}, imaging::Resolution{100000, 1}, previous), previous);
  EXPECT_EQ(import_pixel_aspect({}, imaging::Resolution{1, 5000}, previous), previous);

  marker("PAR.txt", " 0.5 \nignored");
  EXPECT_EQ(import_pixel_aspect(read_markers(folder), imaging::Resolution{72, 72}, previous).value, 0.5);
  // Every ratio from 0.016 to 1000 gives densities each format holds; 1e300, 1e-300 and
  // 5e-324 passed and failed only when the work was done and saved.
  for (const char* good : {"0.016", "1000"}) {
    marker("PAR.txt", good);
    EXPECT_TRUE(read_markers(folder).par) << good;
  }
  for (const char* bad : {"", "abc", "0", "-1", "1e300", "1e-300", "5e-324", "0.015", "1000.5", "inf", "nan"}) {
    marker("PAR.txt", bad);
    try {
      read_markers(folder);
      ADD_FAILURE() << bad << " accepted";
    } catch (const SequenceError& e) {
      EXPECT_EQ(std::string(e.what()), "PAR.txt must hold the pixel aspect ratio, a number from 0.016 to 1000, on its "
                                       "first line, not \"" + std::string(bad) + "\"");
    }
  }
}

TEST_F(SequenceFolder, SavesNumberedFilesAtTheNominalDensityAndRgbaAsRgbJpeg) {
  imaging::Sequence views;
  for (int i = 0; i < 3; ++i) views.emplace_back(5, 3, Mode::RGBA, imaging::Colour{1, 2, 3, 128});
  const auto files = numbered_save_paths(folder / "view007.jpg", views.size(), ".png");
  write_sequence(files, views, 0.5);
  ASSERT_TRUE(fs::exists(folder / "view9.jpg"));
  const imaging::ImageFile back = imaging::read_image(folder / "view7.jpg");
  EXPECT_EQ(back.image.mode(), Mode::RGB);
  ASSERT_TRUE(back.resolution);
  EXPECT_EQ(back.resolution->x_dpi, 2000);
  EXPECT_EQ(back.resolution->y_dpi, 1000);

  // An unwritable destination is a clear error; the sequence is written all or nothing,
  // so the file before it is not written either, and no temporary file is left.
  EXPECT_THROW(write_sequence({folder / "ok1.png", folder / "missing" / "x.png"}, views, 1), SequenceError);
  EXPECT_FALSE(fs::exists(folder / "ok1.png"));
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".tmp");
}

namespace {

/// Records every fraction reported.
struct RecordingProgress : imaging::Progress {
  void fraction(double done) override { fractions.push_back(done); }
  std::vector<double> fractions;
};

}  // namespace

// The views are read in parallel: any thread count gives the same views, each handed to the
// visitor once, and the progress steps once per view.
TEST_F(SequenceFolder, ParallelReadingGivesTheSameViewsAndStepsOncePerView) {
  constexpr int n = 9;
  for (int k = 1; k <= n; ++k)
    view("p" + std::to_string(k) + ".png", 40 + k % 2, 30, static_cast<std::uint8_t>(20 * k));
  const auto paths = sequence_paths(locate_sequence(folder / "p1.png"));
  imaging::Sequence first_read;
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    imaging::set_thread_count(threads);
    RecordingProgress progress;
    std::vector<int> visits(n, 0);
    const LoadedSequence seq =
        read_sequence(paths, imaging::Filter::Bicubic, progress, [&](std::size_t i, const Image& v) {
          EXPECT_EQ(v.width(), 41);
          ++visits[i];
        });
    imaging::set_thread_count(0);
    EXPECT_EQ(visits, std::vector<int>(n, 1));
    ASSERT_EQ(progress.fractions.size(), std::size_t{n});
    for (int k = 1; k <= n; ++k) EXPECT_DOUBLE_EQ(progress.fractions[k - 1], static_cast<double>(k) / n);
    ASSERT_EQ(seq.images.size(), std::size_t{n});
    if (first_read.empty())
      first_read = imaging::copy_sequence(seq.images);
    else
      EXPECT_EQ(seq.images, first_read);
  }
  EXPECT_EQ(first_read[4].at(10, 10, 0), 100);  // each file in its place
}

// With damaged views in the middle, the message names the first of them in order, whichever
// thread meets its damage first.
TEST_F(SequenceFolder, UnreadableViewIsAClearErrorNamingTheFirstDamagedFile) {
  for (int k = 1; k <= 9; ++k) view("s" + std::to_string(k) + ".png", 300, 200);
  std::ofstream(folder / "s5.png") << "not an image";
  fs::resize_file(folder / "s7.png", 200);  // cut short
  const auto paths = sequence_paths(locate_sequence(folder / "s1.png"));
  for (const int threads : {1, 2}) {
    imaging::set_thread_count(threads);
    try {
      read_sequence(paths, imaging::Filter::Bicubic);
      ADD_FAILURE() << "no error";
    } catch (const SequenceError& e) {
      EXPECT_EQ(e.title(), "Error");
      EXPECT_EQ(std::string(e.what()), "Cannot read s5.png: not a PNG file") << threads;
    }
    imaging::set_thread_count(0);
  }
}

TEST_F(SequenceFolder, ColourProfileIsReadKeptAndSaved) {
  const imaging::IccProfile adobe = test_support::icc_profile("Adobe RGB (1998)");
  const imaging::IccProfile srgb = test_support::icc_profile("sRGB IEC61966-2.1");
  const auto write = [&](const std::string& name, const std::optional<imaging::IccProfile>& profile) {
    imaging::write_image(folder / name, Image(6, 4, Mode::RGB), std::nullopt, {.profile = profile});
  };
  write("a1.png", adobe);
  write("a2.png", adobe);
  LoadedSequence loaded = read_sequence({folder / "a1.png", folder / "a2.png"}, imaging::Filter::Bicubic);
  EXPECT_EQ(loaded.profile.profile, adobe);
  EXPECT_EQ(loaded.profile.conflict, "");
  EXPECT_NO_THROW(require_one_profile(loaded.profile));

  // Saved views carry it; views without one stay without.
  write_sequence({folder / "s0.tif", folder / "s1.tif"}, loaded.images, 1, 1000, imaging::no_progress(),
                 loaded.profile.profile);
  EXPECT_EQ(imaging::read_image(folder / "s1.tif").profile, adobe);
  write_sequence({folder / "n0.png"}, loaded.images, 1);
  EXPECT_FALSE(imaging::read_image(folder / "n0.png").profile.has_value());

  // Views that differ share none, and the interlace is refused naming two of them.
  write("b1.png", adobe);
  write("b2.png", adobe);
  write("b3.png", srgb);
  write("c1.png", std::nullopt);
  loaded = read_sequence({folder / "b1.png", folder / "b2.png", folder / "b3.png"}, imaging::Filter::Bicubic);
  EXPECT_FALSE(loaded.profile.profile.has_value());
  EXPECT_EQ(loaded.profile.conflict, "b1.png has Adobe RGB (1998) and b3.png has sRGB IEC61966-2.1");
  try {
    require_one_profile(loaded.profile);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "The views have different colour profiles: b1.png has Adobe RGB (1998) and b3.png has sRGB "
              "IEC61966-2.1. Convert them to one profile before interlacing.");
  }
  loaded = read_sequence({folder / "c1.png", folder / "b1.png"}, imaging::Filter::Bicubic);
  EXPECT_EQ(loaded.profile.conflict, "c1.png has no colour profile and b1.png has Adobe RGB (1998)");
}

// The views are encoded in parallel: any thread count writes the same bytes and steps the
// progress once per view; a view in the middle that cannot be written is the one named and
// leaves no file of the sequence behind.
TEST_F(SequenceFolder, ParallelSavingWritesTheSameFilesAllOrNothing) {
  constexpr int n = 7;
  imaging::Sequence views;
  for (int k = 0; k < n; ++k) views.emplace_back(300, 200, Mode::RGB, imaging::Colour{std::uint8_t(30 * k), 9, 9, 255});
  const auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<std::string> first_written;
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    imaging::set_thread_count(threads);
    const auto files = numbered_save_paths(folder / ("t" + std::to_string(threads) + "_1.png"), n, ".png");
    RecordingProgress progress;
    write_sequence(files, views, 1, 1000, progress);
    ASSERT_EQ(progress.fractions.size(), std::size_t{n});
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
    std::vector<std::string> written;
    for (const auto& file : files) written.push_back(bytes(file));
    if (first_written.empty())
      first_written = written;
    else
      EXPECT_EQ(written, first_written);

    auto failing = numbered_save_paths(folder / "f1.png", n, ".png");
    failing[3] = folder / "missing" / "f4.png";
    failing[5] = folder / "missing" / "f6.png";
    try {
      write_sequence(failing, views, 1);
      ADD_FAILURE() << "no error";
    } catch (const SequenceError& e) {
      EXPECT_NE(std::string(e.what()).find("f4.png"), std::string::npos) << e.what();
    }
    imaging::set_thread_count(0);
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_NE(entry.path().filename().string().front(), 'f') << entry.path();
      EXPECT_NE(entry.path().extension(), ".tmp");
    }
  }
}
