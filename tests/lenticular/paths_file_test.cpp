// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/paths_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "lenticular/settings/settings_error.h"
#include "lenticular/settings/text_file.h"

namespace fs = std::filesystem;
using lenticular::openpaths;
using lenticular::PathsMap;
using lenticular::savepaths;

namespace {

// A fresh folder per test, removed afterwards.
class PathsFile : public ::testing::Test {
 protected:
  // The random number keeps the folders of parallel runs apart. Only job.txt is created here; the
  // paths file is left to each test, because some need it absent or replaced by a folder.
  void SetUp() override {
    std::random_device random;
    dir = fs::temp_directory_path() / ("korvane_paths_" + std::to_string(random()));
    fs::create_directories(dir);
    file = dir / "Korvane 10_paths.txt";
    job = dir / "job.txt";
    // The temporary stream closes at the end of the statement, so the file exists on disk before a
    // test asks whether the path is a file.
    std::ofstream(job) << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Binary mode keeps the "\r\n" of the CRLF case as written on every platform, and opening
  // truncates, so each call replaces the earlier text.
  void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string read() {
    std::string text;
    for (const auto& line : lenticular::read_lines(file, "paths file")) text += line + "\n";
    return text;
  }
  // The keys given to openpaths decide what is read: "x" is not among them, so the line "x?/a" is
  // dropped.
  const PathsMap empty{{"in", ""}, {"out", ""}};
  fs::path dir, file, job;
};

TEST_F(PathsFile, ReadsEachKnownKeyFromItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string in, out;
  };
  // Existing files are replaced by their parent folder, so the expected value has to be built from
  // this run's temporary folder.
  const std::string folder = dir.string();
  const Case cases[] = {
      {"plain lines", "in?/data/shoot1\nout?/data/out\n", "/data/shoot1", "/data/out"},
      {"existing file reads as its folder", "in?" + job.string() + "\nout?/data/out\n", folder, "/data/out"},
      {"missing file is kept as it is", "in?" + folder + "/gone.txt\nout?.\n", folder + "/gone.txt", "."},
      {"third key dropped, line without ? skipped", "in/data/x\nx?/a\nout?/o\n", "", "/o"},
      {"folder name cut at its ?", "in?/tmp/a?b\nout?/o\n", "/tmp/a", "/o"},
      {"keys and paths trimmed, CRLF lines", "  in  ?  /data/in  \r\nout?/o\r\n", "/data/in", "/o"},
      {"later line wins", "in?/first\nin?/second\n", "/second", ""},
      {"key order follows the given map", "out?/o\nin?/i\n", "/i", "/o"},
      {"blank lines and empty paths", "\n\nin?\nout? \n", "", ""},
  };
  for (const Case& c : cases) {
    write(c.text);
    // Starting from the empty map each time keeps one case's paths out of the next; a key without
    // a usable line stays "".
    const PathsMap got = openpaths(empty, file);
    EXPECT_EQ(got, (PathsMap{{"in", c.in}, {"out", c.out}})) << c.name;
  }
}

// With no paths file the given map comes back, but still reduced: job.txt exists and becomes its
// folder, while /not/there.txt does not exist and stays.
TEST_F(PathsFile, MissingFileKeepsTheGivenPathsReducedToFolders) {
  const PathsMap got = openpaths({{"in", job.string()}, {"out", "/not/there.txt"}}, dir / "none.txt");
  EXPECT_EQ(got, (PathsMap{{"in", dir.string()}, {"out", "/not/there.txt"}}));
}

TEST_F(PathsFile, WritesOneLinePerKeyWithDotForEmptyAndFoldersForFiles) {
  savepaths({{"in", ""}, {"out", job.string()}}, file);
  EXPECT_EQ(read(), "in?.\nout?" + dir.string() + "\n");
  // The second save replaces the first rather than adding lines to it.
  savepaths({{"in", "/data/shoot1"}, {"out", "/data/out"}}, file);
  EXPECT_EQ(read(), "in?/data/shoot1\nout?/data/out\n");
}

// The round trip changes an empty path: "" is written as "." and comes back as ".".
TEST_F(PathsFile, WrittenPathsReadBack) {
  savepaths({{"in", "/data/with space"}, {"out", ""}}, file);
  EXPECT_EQ(openpaths(empty, file), (PathsMap{{"in", "/data/with space"}, {"out", "."}}));
}

TEST_F(PathsFile, UnreadableOrUnwritableFileNamesTheFile) {
  // A folder at this path makes reading fail whatever the user's permissions; TearDown removes it
  // along with the rest.
  fs::create_directories(file);  // a folder where the file should be
  try {
    openpaths(empty, file);
    FAIL() << "reading a folder as the paths file must fail";
  } catch (const lenticular::SettingsFileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // The parent folder is missing, and savepaths must report that instead of creating it.
  EXPECT_THROW(savepaths(empty, dir / "no such folder" / "paths.txt"), lenticular::SettingsFileError);
}

}  // namespace
