// SPDX-License-Identifier: GPL-3.0-or-later
// What korvane-batch promises about the files it writes, across its commands: it never
// writes over one of its inputs (named directly, through a link or spelt another way), a
// sequence is written all or nothing, and a replaced file keeps its permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/batch_run.h"
#include "support/file_size_limit.h"
#include "support/sequence_folders.h"

namespace fs = std::filesystem;
using test_support::run_batch;

namespace {

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

imaging::Image view(int k) { return imaging::Image(12, 8, imaging::Mode::RGB, imaging::Colour{static_cast<std::uint8_t>(20 * k), 90, 200, 255}); }

struct Folders : test_support::SequenceFolders {
  Folders() {
    write_views(5, view);
    fs::create_directories(dir / "out");
    fs::create_symlink(dir / "in" / "view1.png", dir / "link.png");
  }
  std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
  /// The input files and their bytes, to check that a refused job left them alone.
  std::map<fs::path, std::string> inputs() const {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "in")) files[entry.path()] = bytes_of(entry.path());
    return files;
  }
};

}  // namespace

// `interlace -o view1.png view1.png …`, `resize IN IN` and `sequence truncate … FIRST FIRST`
// overwrote their inputs and exited 0; truncate left old and new views mixed.
TEST(OutputSafety, AnOutputThatIsAnInputIsRefusedBeforeAnyWork) {
  const Folders f;
  const std::string job = "interlace --hppi 720 --lpi 40 --pictw 20 --picth 10 ";
  const std::string views = " " + f.in("view1.png") + " " + f.in("view2.png");
  const std::string cases[] = {
      job + "-o " + f.in("view1.png") + views,
      job + "-o " + (f.dir / "in" / "." / "view2.png").string() + views,  // another spelling
      job + "-o " + (f.dir / "link.png").string() + views,                // through a link
      "resize --width 6 --filter 3 " + f.in("view3.png") + " " + f.in("view3.png"),
      "sequence truncate --first 1 --last 3 " + f.in("view1.png") + " " + f.in("view1.png"),
      "sequence adjust --brightness 2 " + f.in("view1.png") + " " + (f.dir / "out" / ".." / "in" / "view3.png").string(),
      "sequence interpolate --n_int 4 " + f.in("view1.png") + " " + f.in("view2.png"),
  };
  const auto before = f.inputs();
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const auto run = run_batch(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("which the job reads"), std::string::npos) << run.err;
    EXPECT_EQ(f.inputs(), before);
  }
}

// When one file of a sequence could not be written, the files before it had already
// replaced the old ones and the rest were missing.
TEST(OutputSafety, ASequenceIsWrittenAllOrNothing) {
  const Folders f;
  for (int k = 0; k < 5; ++k) imaging::write_image(f.dir / "out" / ("old_" + std::to_string(k) + ".png"), view(9));
  const auto old_first = bytes_of(f.dir / "out" / "old_0.png");
  // The third target is a link into a folder that does not exist: it cannot be written.
  fs::remove(f.dir / "out" / "old_2.png");
  fs::create_symlink(f.dir / "missing" / "x.png", f.dir / "out" / "old_2.png");

  const auto run = run_batch("sequence adjust --brightness 2 " + f.first() + " " + f.out("old_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("old_2.png"), std::string::npos) << run.err;
  EXPECT_EQ(bytes_of(f.dir / "out" / "old_0.png"), old_first);
  EXPECT_EQ(bytes_of(f.dir / "out" / "old_4.png"), old_first);
  for (const auto& entry : fs::directory_iterator(f.dir / "out")) EXPECT_NE(entry.path().extension(), ".tmp");
}

// A replaced 640 file became 644, readable by everyone. The rule holds for the one-image
// commands and for sequences alike; a missing output folder is made.
TEST(OutputSafety, ReplacedFilesKeepTheirPermissions) {
  const Folders f;
  const fs::path print = f.dir / "out" / "print.png", small = f.dir / "out" / "small.png";
  const fs::path first = f.dir / "out" / "shot_0.png";
  for (const fs::path& file : {print, small, first}) {
    imaging::write_image(file, view(1));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  const std::string old = bytes_of(print);
  const std::string cases[] = {
      "interlace --hppi 720 --lpi 40 --pictw 20 --picth 10 -o " + print.string() + " " + f.first(),
      "resize --width 6 --filter 3 " + f.first() + " " + small.string(),
      "sequence adjust --brightness 2 " + f.first() + " " + first.string(),
      "sequence adjust --brightness 2 " + f.first() + " " + (f.dir / "new" / "deeper" / "v_0.png").string(),
  };
  for (const std::string& args : cases) EXPECT_EQ(run_batch(args).status, 0) << args;
  for (const fs::path& file : {print, small, first}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << file;
    EXPECT_NE(bytes_of(file), old) << file << " was not replaced";
  }
  EXPECT_TRUE(fs::exists(f.dir / "new" / "deeper" / "v_4.png"));
}

// An output named like an image that was a FIFO or a device node was replaced by a regular
// file. Such an output is refused before any work, whether it is the file named or a later
// file of a numbered sequence, and it stays what it was.
TEST(OutputSafety, FifosAndDevicesAreNeverReplaced) {
  const Folders f;
  const fs::path fifo = f.dir / "out" / "print.png", later = f.dir / "out" / "v_3.png", device = f.dir / "out" / "null.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(later.c_str(), 0644), 0);
  fs::create_symlink("/dev/null", device);
  const std::pair<std::string, std::string> cases[] = {
      {"interlace --hppi 720 --lpi 40 --pictw 20 --picth 10 -o " + fifo.string() + " " + f.first(),
       "Cannot write " + fifo.string() + ": it is a FIFO, not a regular file"},
      {"sequence adjust --brightness 2 " + f.first() + " " + f.out("v_0.png"),
       "Cannot write " + later.string() + ": it is a FIFO, not a regular file"},
      {"resize --width 6 --filter 3 " + f.first() + " " + device.string(),
       "Cannot write " + device.string() + ": it is a device, not a regular file"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    const auto run = run_batch(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_fifo(later));
  EXPECT_FALSE(fs::exists(f.dir / "out" / "v_0.png"));
  EXPECT_TRUE(fs::is_character_file(device));
}

// A run that failed after making its output folder (here on a full disk) left the empty
// folders behind.
TEST(OutputSafety, AFailedRunRemovesTheFoldersItMade) {
  const Folders f;
  fs::create_directories(f.dir / "busy");
  // Noise, so that every view's file is far larger than the room left.
  std::uint32_t seed = 1;
  for (int k = 1; k <= 3; ++k) {
    imaging::Image noise(100, 100, imaging::Mode::RGB);
    for (std::size_t i = 0; i < noise.byte_size(); ++i) noise.data()[i] = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    imaging::write_image(f.dir / "busy" / ("view" + std::to_string(k) + ".png"), noise);
  }
  test_support::BatchRun run;
  {
    const test_support::FileSizeLimit full_disk(8192);
    run = run_batch("sequence adjust --brightness 2 " + (f.dir / "busy" / "view1.png").string() + " " +
                    (f.dir / "new" / "deeper" / "v_0.png").string());
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(f.dir / "new"));
}
