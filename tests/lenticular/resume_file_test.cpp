// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lenticular/seqedit/resume_file.h"
#include "lenticular/sequence/sequence_files.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace fs = std::filesystem;
using namespace lenticular;
using imaging::Mode;

namespace {

// Fills both fields with uneven values that change from sample to sample, so a shifted, swapped or
// rounded sample shows up in an exact comparison. With seed 0.37 the second sample has v = 0.37 -
// 0.3 = 0.07 and u = -0.37 / 2 = -0.185. The loop is bounded by v alone, so it relies on u having
// at least as many samples.
imaging::FlowField flow_of(int w, int h, int channels, float seed) {
  imaging::FlowField flow(w, h, channels);
  for (std::size_t i = 0; i < flow.v.size(); ++i) {
    flow.v[i] = seed * static_cast<float>(i) - 0.3f;
    // The + 1 keeps the first sample from dividing by zero; there u is simply -seed.
    flow.u[i] = -seed / static_cast<float>(i + 1);
  }
  return flow;
}

// Gives a value to the fields that expect_same compares, so a field lost on the way through the
// file is noticed. Two frames against three views stand for work that stopped part way.
InterpolationJob sample_job(Mode mode, bool with_flows) {
  InterpolationJob job;
  for (int k = 0; k < 3; ++k) job.views.push_back(test_support::busy_image(7, 5, mode));
  // The three views come from identical calls, so this sample sets the middle one apart and lets a
  // mixed-up order be seen.
  job.views[1].at(2, 2) = 9;
  job.frames.push_back(job.views[0].copy());
  job.frames.push_back(test_support::smooth_image(7, 5, mode));
  job.algorithm = InterpolationAlgorithm::bi_directional;
  job.n_int = 5;
  // 0.667 has no exact binary form, so it only compares equal after reading if the file keeps its
  // full precision.
  job.PAR = PixelAspect::decimal(0.667);
  job.image_format = ".jpg";
  // The accented letter takes more than one byte in UTF-8, so a path length counted in characters
  // would cut the name short.
  job.first_out = "/tmp/séance/view_0.jpg";
  // More digits than a float holds: storing the time in single precision would fail the exact
  // comparison.
  job.te_flow = 12.345678901;
  job.te_int = 0.1;
  // The two directions get different seeds, so reading forward as backward is caught.
  if (with_flows) job.flows = PairFlows{flow_of(7, 5, imaging::bands(mode), 0.37f), flow_of(7, 5, imaging::bands(mode), -1.5f)};
  return job;
}

// Compares floating-point values for exact equality, without a tolerance, because the file must
// give back the same numbers. A job holding a NaN time can't be checked here, since NaN is unequal
// to itself.
void expect_same(const InterpolationJob& a, const InterpolationJob& b) {
  EXPECT_EQ(a.views, b.views);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.algorithm, b.algorithm);
  EXPECT_EQ(a.n_int, b.n_int);
  EXPECT_EQ(a.PAR, b.PAR);
  EXPECT_EQ(a.image_format, b.image_format);
  EXPECT_EQ(a.first_out, b.first_out);
  EXPECT_EQ(a.te_flow, b.te_flow);
  EXPECT_EQ(a.te_int, b.te_int);
  // ASSERT leaves this helper when one side has flows and the other has none, before the
  // dereferences below. It doesn't stop the calling test.
  ASSERT_EQ(a.flows.has_value(), b.flows.has_value());
  // Both sides agree on having flows by now, so testing one of them is enough.
  if (!a.flows) return;
  EXPECT_EQ(a.flows->forward.v, b.flows->forward.v);
  EXPECT_EQ(a.flows->forward.u, b.flows->forward.u);
  ASSERT_EQ(a.flows->backward.has_value(), b.flows->backward.has_value());
  if (a.flows->backward) {
    EXPECT_EQ(a.flows->backward->v, b.flows->backward->v);
    EXPECT_EQ(a.flows->backward->u, b.flows->backward->u);
  }
}

// Binary mode keeps line-end translation from altering the bytes. A file that can't be opened
// yields an empty string, not an error.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next read sees the complete file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The message of the SequenceError that reading throws, or "" when it reads.
std::string read_error(const fs::path& path) {
  // Other exception types pass through and fail the test. As a successful read gives "", searching
  // the result for an expected reason fails too when a bad file is accepted.
  try {
    read_resume_file(path);
  } catch (const SequenceError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(ResumeFile, ReadsBackExactly) {
  test_support::TempDir dir;
  EXPECT_EQ(resume_file_path(dir / "view_0.jpg"), dir / "partial_interpolation_data.kvr");
  for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
    // The shorter file without flows is written over the longer one with flows, so a write that
    // left old bytes at the end would be noticed.
    for (const bool with_flows : {true, false}) {
      SCOPED_TRACE(imaging::mode_name(mode) + (with_flows ? " with flows" : " without flows"));
      const InterpolationJob job = sample_job(mode, with_flows);
      write_resume_file(dir / resume_file_name, job);
      expect_same(read_resume_file(dir / resume_file_name), job);
    }
  }
  InterpolationJob uni = sample_job(Mode::RGB, true);
  uni.algorithm = InterpolationAlgorithm::unidirectional;
  // Forward flow alone is a separate case from no flows at all: the backward half is optional by
  // itself.
  uni.flows->backward.reset();
  uni.PAR = PixelAspect{};
  write_resume_file(dir / resume_file_name, uni);
  expect_same(read_resume_file(dir / resume_file_name), uni);
}

TEST(ResumeFile, BadFilesAreRefusedWithAReason) {
  test_support::TempDir dir;
  const fs::path path = dir / resume_file_name;
  write_resume_file(path, sample_job(Mode::RGB, true));
  // The damaged variants below start from these bytes, so each differs from a readable file in one
  // known way.
  const std::string good = bytes_of(path);

  EXPECT_NE(read_error(dir / "none.kvr").find("no such file"), std::string::npos);
  EXPECT_EQ(read_error(dir.path()), "Cannot resume from " + dir.path().string() + ": it is a folder, not a file");
  write_bytes(path, "\x89PNG\r\n\x1a\n and more bytes than a header");
  EXPECT_NE(read_error(path).find("not an interpolation resume file"), std::string::npos);

  std::string other = good;
  // The rest of the bytes stay as they were, so the version has to be judged before the content is
  // checked, or the message would speak of damage.
  other[8] = 2;  // format version 2
  write_bytes(path, other);
  EXPECT_NE(read_error(path).find("another version of Korvane 10 (resume format 2"), std::string::npos) << read_error(path);

  // The cuts fall near the start, in the middle and in the last bytes. Which check notices first
  // depends on the place, so three messages are accepted.
  for (const std::size_t length : {std::size_t{12}, std::size_t{40}, good.size() / 2, good.size() - 9, good.size() - 1}) {
    write_bytes(path, good.substr(0, length));
    const std::string message = read_error(path);
    EXPECT_TRUE(message.find("truncated") != std::string::npos || message.find("damaged") != std::string::npos ||
                message.find("not an interpolation resume file") != std::string::npos)
        << length << ": " << message;
  }
  std::string flipped = good;
  // XOR flips one bit, so the byte changes whatever value it held.
  flipped[200] = static_cast<char>(flipped[200] ^ 0x10);  // a sample of a view
  write_bytes(path, flipped);
  EXPECT_NE(read_error(path).find("damaged"), std::string::npos);
  write_bytes(path, good + "extra");
  EXPECT_NE(read_error(path).find("damaged"), std::string::npos);

  InterpolationJob no_views = sample_job(Mode::RGB, false);
  no_views.views.clear();
  no_views.frames.clear();
  // Writing accepts a job without views; the refusal comes from the reader, on a file that is
  // otherwise well formed.
  write_resume_file(path, no_views);
  EXPECT_NE(read_error(path).find("the input views are missing"), std::string::npos) << read_error(path);
  InterpolationJob one_view = sample_job(Mode::RGB, false);
  one_view.views.resize(1);
  write_resume_file(path, one_view);
  EXPECT_NE(read_error(path).find("the input views are missing"), std::string::npos);
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the path.
  EXPECT_EQ(read_error(path).rfind("Cannot resume from " + path.string(), 0), 0u);

  // With a valid checksum, a count of 2147483647 frames ran to 17 GB and more before the
  // first frame, and stored times of -2 seconds reached the estimate.
  InterpolationJob runaway = sample_job(Mode::RGB, false);
  runaway.n_int = 2147483647;
  write_resume_file(path, runaway);
  EXPECT_NE(read_error(path).find("2147483647 images are more than the 100000 a sequence can have"),
            std::string::npos) << read_error(path);
  InterpolationJob odd_times = sample_job(Mode::RGB, false);
  odd_times.te_flow = -2;
  odd_times.te_int = std::numeric_limits<double>::quiet_NaN();
  write_resume_file(path, odd_times);
  // Unusable times don't refuse the file: they read back as 0 and the work is kept. NaN needs its
  // own case because a test for less than 0 is false for it.
  const InterpolationJob read_back = read_resume_file(path);
  EXPECT_EQ(read_back.te_flow, 0);
  EXPECT_EQ(read_back.te_int, 0);

  // A pixel aspect ratio of 1e300 or 5e-324 passed and failed only when the frames were
  // saved, after the work; an image format that holds a path was taken as a format.
  for (const double par : {1e300, 5e-324, 0.0}) {
    InterpolationJob odd_aspect = sample_job(Mode::RGB, false);
    odd_aspect.PAR = PixelAspect::decimal(par);
    write_resume_file(path, odd_aspect);
    // The ratio is quoted with six significant digits. The literal 5e-324 becomes the smallest
    // positive double, about 4.94066e-324, hence the different text.
    EXPECT_NE(read_error(path).find("its pixel aspect ratio, " + std::string(par == 0 ? "0" : par > 1 ? "1e+300" : "4.94066e-324") +
                                    ", is not a number from 0.016 to 1000"),
              std::string::npos)
        << read_error(path);
  }
  // A known ending isn't enough: the format must be the whole string, with its dot, and one that
  // is supported.
  for (const char* format : {"/../../x.png", ".png/..", "png", ".bmp", ""}) {
    InterpolationJob odd_format = sample_job(Mode::RGB, false);
    odd_format.image_format = format;
    write_resume_file(path, odd_format);
    EXPECT_NE(read_error(path).find("the file is damaged"), std::string::npos) << format << ": " << read_error(path);
  }

  // A write that cannot happen leaves the earlier file as it was.
  write_bytes(path, good);
  EXPECT_THROW(write_resume_file(dir / "no such folder" / resume_file_name, sample_job(Mode::RGB, true)), SequenceError);
  EXPECT_EQ(bytes_of(path), good);
}

// Saving a partial job records where its frames went, so a resumed job continues their
// names; a resume file that cannot be written leaves that record as it was.
TEST(ResumeFile, SaveRecordsTheFirstSavedFrame) {
  test_support::TempDir dir;
  InterpolationJob job = sample_job(Mode::RGB, true);
  const fs::path former = job.first_out;
  // The folder is missing, so the write fails; the job must still hold its former name and format
  // afterwards.
  EXPECT_THROW(save_resume_file(job, dir / "gone" / "shot_0.png"), SequenceError);
  EXPECT_EQ(job.first_out, former);
  EXPECT_EQ(job.image_format, sample_job(Mode::RGB, true).image_format);

  const fs::path resume = save_resume_file(job, dir / "shot_0.png");
  EXPECT_EQ(resume, dir / resume_file_name);
  EXPECT_EQ(job.first_out, dir / "shot_0.png");
  EXPECT_EQ(job.image_format, ".png");
  // The file must hold the new name and format, so the job has to be updated before its contents
  // are written.
  expect_same(read_resume_file(resume), job);
}

TEST(ResumeFile, ResumedNamePrefix) {
  test_support::TempDir dir;
  // This check must come before the file is created below, because the answer depends on whether
  // the frame still exists.
  EXPECT_EQ(resumed_alpha(dir / "shot_0.jpg"), "");  // gone: the prefix is cleared
  // One byte that is no image is enough: the prefix depends on the file being there, not on its
  // content.
  std::ofstream(dir / "shot_0.jpg") << "x";
  EXPECT_EQ(resumed_alpha(dir / "shot_0.jpg"), "shot_");
  EXPECT_EQ(resumed_alpha(""), "");
}
