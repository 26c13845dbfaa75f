// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of korvane-batch profiles and of --profile: a profile's numbers make the
// same files as the same numbers typed as options, options win over the profile, and a
// damaged profile file is named and skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "imaging/io/codec.h"
#include "support/batch_run.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace {

namespace fs = std::filesystem;
using test_support::BatchRun;

// Reads in binary so that whole PNG files can be compared byte for byte. A file that cannot be
// opened gives an empty string, and two of those are equal, so callers check the run's exit status
// as well.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every run finds its data folder under a fresh XDG_DATA_HOME, as a new user's would be.
class ProfilesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into m_old before setenv, which may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  // The environment belongs to the whole test process, so without this the tests that follow would
  // still look under this test's folder. A variable that was unset is unset again rather than left
  // empty.
  void TearDown() override {
    if (m_old)
      setenv("XDG_DATA_HOME", m_old->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  BatchRun run(const std::string& args) { return test_support::run_batch(args); }
  fs::path profiles() const { return dir / "data" / "Brivolt" / "Korvane 10" / "profiles"; }
  // A failed ASSERT leaves only this helper, not the test that called it. The pitch of 40.12
  // differs from the 40 and 20 used elsewhere, so a result shows which source it came from.
  void save_shop_profile() {
    const BatchRun saved = run(
        "profiles save 'Shop 720' --printer 'Epson 7900' --hppi 720 --vppi 720 --lpi 40.12 --lpi_date 2026-12-01 "
        "--lpi_pattern 'Calibrate 720 ppi' --views 12 --gamma 0.09");
    ASSERT_EQ(saved.status, 0) << saved.output;
  }

  test_support::TempDir dir;

 private:
  std::optional<std::string> m_old;
};

}  // namespace

TEST_F(ProfilesCommand, ANewUserHasTheGenericLensesNotMeasured) {
  const BatchRun list = run("profiles list");
  ASSERT_EQ(list.status, 0) << list.output;
  // The inner find stops at the first newline and the outer one at the second, so the first two
  // lines are compared, newlines included. With fewer than two lines npos + 1 wraps to 0 and the
  // empty text fails the check.
  EXPECT_EQ(list.out.substr(0, list.out.find('\n', list.out.find('\n') + 1) + 1),
            "Generic 10 lpi: 10 lpi lenticular, 10.0 lpi nominal, not measured\n"
            "Generic 15 lpi: 15 lpi lenticular, 15.0 lpi nominal, not measured\n");
  EXPECT_NE(list.out.find("Generic 62 lpi: 62 lpi lenticular, 62.0 lpi nominal, not measured\n"), std::string::npos);
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(run("profiles list 62").out, "Generic 62 lpi: 62 lpi lenticular, 62.0 lpi nominal, not measured\n");
}

TEST_F(ProfilesCommand, SaveShowExportImportAndDamagedFiles) {
  save_shop_profile();
  // A second save changes what it is given and keeps the rest; a pitch without a date is today's.
  ASSERT_EQ(run("profiles save 'Shop 720' --lens 'Lens A' --notes ''").status, 0);
  const BatchRun show = run("profiles show 'Shop 720'");
  ASSERT_EQ(show.status, 0) << show.output;
  for (const char* line : {"Printer: Epson 7900\n", "Lens: Lens A\n", "Measured pitch (1/inch): 40.12\n",
                           "Pitch measured on: 2026-12-01\n", "Number of resolvable images: 12\n"})
    EXPECT_NE(show.out.find(line), std::string::npos) << line << " in\n" << show.out;

  const fs::path exported = dir / "shop.txt";
  ASSERT_EQ(run("profiles export 'Shop 720' " + exported.string()).status, 0);
  // 31 characters are the 14 of the first line with its newline and 17 of the second, so the text
  // ends one digit short of Epson 7900.
  EXPECT_EQ(slurp(exported).substr(0, 31), "Name:Shop 720\nPrinter:Epson 790");
  // The file is shop.txt, but the clash is over the name on its first line, Shop 720.
  const BatchRun again = run("profiles import " + exported.string());
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "korvane-batch profiles import: There is a profile named \"Shop 720\" already\n");
  EXPECT_EQ(run("profiles import --replace " + exported.string()).status, 0);

  std::ofstream(profiles() / "broken.txt") << "Name:Broken\nViewing angle (degree):wide\n";
  const BatchRun list = run("profiles list");
  EXPECT_EQ(list.status, 0);
  // The profile now comes from the exported file, so the lens, pitch and date seen here have also
  // been through an export and an import.
  EXPECT_NE(list.out.find("Shop 720: Epson 7900, Lens A, 40.12 lpi, measured 2026-12-01\n"), std::string::npos);
  EXPECT_EQ(list.err, "Skipped: Profile file " + (profiles() / "broken.txt").string() +
                          ": Viewing angle (degree) must be a number between 1 and 180; wide was entered\n");

  const BatchRun refused = run("profiles save 'Shop 720' --views 2.5");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "korvane-batch profiles save: Number of resolvable images must be a whole number, at least 1; 2.5 was "
            "entered\n");
  // a.png and b.png are never made, yet the error is about the profile, so the profile is looked
  // up before the views are read.
  const BatchRun missing = run("interlace --profile Nothing --pictw 10 --picth 8 -o " + (dir / "p.png").string() +
                               " a.png b.png");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "korvane-batch interlace: There is no profile named \"Nothing\"\n");
}

TEST_F(ProfilesCommand, AProfileMakesTheSameFilesAsTheSameNumbersTyped) {
  save_shop_profile();
  std::string views;
  for (int j = 1; j <= 6; ++j) {
    const fs::path view = dir / ("view0" + std::to_string(j) + ".png");
    imaging::write_image(view, test_support::smooth_image(40, 30, imaging::Mode::RGB));
    views += " " + view.string();
  }
  const fs::path settings = dir / "interlace.txt";
  // The file's 300 and 20 disagree with the profile's 720 and 40.12, so the typed twin matches
  // only if the profile wins. Its picture size equals the options' and decides nothing.
  std::ofstream(settings) << "Horizontal printing density (pixels/inch):300\nMeasured pitch (1/inch):20\n"
                             "Picture width (mm):20\nPicture height (mm):15\n";
  const struct {
    const char* what;
    std::string with_profile;
    std::string typed;
  } cases[] = {
      {"interlace", "interlace --profile 'Shop 720' --pictw 20 --picth 15" + views,
       "interlace --hppi 720 --lpi 40.12 --pictw 20 --picth 15" + views},
      {"interlace, an option wins", "interlace --profile 'Shop 720' --lpi 40 --pictw 20 --picth 15" + views,
       "interlace --hppi 720 --lpi 40 --pictw 20 --picth 15" + views},
      {"interlace, the profile over a settings file",
       "interlace --settings " + settings.string() + " --profile 'Shop 720' --pictw 20 --picth 15" + views,
       "interlace --hppi 720 --lpi 40.12 --pictw 20 --picth 15" + views},
      {"pitch pattern", "pitch-pattern --profile 'Shop 720' --patternw 150 --patternh 20 --date 01/12/2026",
       "pitch-pattern --ppi 720 --center_lpi 40.12 --patternw 150 --patternh 20 --date 01/12/2026"},
      {"ghost pattern", "ghost-pattern --profile 'Shop 720' --nim 4",
       "ghost-pattern --hppi 720 --vppi 720 --lpic 40.12 --nim 4"},
      {"printer pattern, a generic lens", "printer-pattern --profile 'Generic 20 lpi' --pden 300 --max_nim 8 --nim_increment 2",
       "printer-pattern --pden 300 --lpic 20 --max_nim 8 --nim_increment 2"},
  };
  for (const auto& c : cases) {
    const fs::path a = dir / "a.png", b = dir / "b.png";
    const BatchRun first = run(c.with_profile + " -o " + a.string());
    ASSERT_EQ(first.status, 0) << c.what << ": " << first.output;
    const BatchRun second = run(c.typed + " -o " + b.string());
    ASSERT_EQ(second.status, 0) << c.what << ": " << second.output;
    // The two runs write to different names, so the reports agree only while they leave the
    // output's name out.
    EXPECT_EQ(first.out, second.out) << c.what;
    EXPECT_TRUE(slurp(a) == slurp(b)) << c.what << ": the files differ";
  }
}

TEST_F(ProfilesCommand, DeghostTakesTheProfilesGUnlessGammaIsGiven) {
  save_shop_profile();
  fs::create_directories(dir / "in");
  for (int k = 1; k <= 3; ++k) {
    imaging::Image view(24, 18, imaging::Mode::RGB);
    // The bytes wrap at 256, and the same byte is 50 higher from one view to the next, so
    // neighbouring views differ.
    for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>(i * 37 + k * 50);
    imaging::write_image(dir / "in" / ("view00" + std::to_string(k) + ".png"), view);
  }
  const std::string first = (dir / "in" / "view001.png").string();
  const auto deghosted = [&](const std::string& options, const std::string& folder) {
    const BatchRun r = run("sequence deghost " + options + " --white 240 " + first + " " +
                           (dir / folder / "shot_0.png").string());
    EXPECT_EQ(r.status, 0) << r.output;
    // shot_1 is the middle of the three views, the one with a neighbour on both sides.
    return slurp(dir / folder / "shot_1.png");
  };
  const std::string profiled = deghosted("--profile 'Shop 720'", "p");
  EXPECT_TRUE(profiled == deghosted("--gamma 0.09", "g"));
  // Guards the other checks: if gamma had no effect, or no files were written, the results would
  // all be equal and those checks would still pass.
  EXPECT_FALSE(profiled == deghosted("--gamma 0.06", "d"));
  EXPECT_TRUE(deghosted("--profile 'Shop 720' --gamma 0.06", "w") == deghosted("--gamma 0.06", "d2"));
}
