// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up against a temporary per-user data folder: folders, log, paths file, preferences.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <regex>

#include "app/data.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "lenticular/settings/settings_error.h"
#include "lenticular/version.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::Session;
using testing_support::write_file;

namespace {

// Checks what a start leaves on disk and in app::Data, and how it stops when a file or folder
// blocks it. Each test gets a fresh fixture and so its own temporary folder; some plant files
// there before starting. Most start through Session, which calls get_data, then start_log and
// build_session; the two failure tests call get_data directly, as they expect it to throw. The
// path helpers only compose names and create nothing, so a test that plants files under
// user_data() before a start creates that folder first.
class Startup : public ::testing::Test {
 protected:
  fs::path root() const { return dir.path().toStdString(); }
  fs::path user_data() const { return root() / "Brivolt" / "Korvane 10"; }
  fs::path log() const { return user_data() / "Korvane 10.log"; }
  fs::path paths() const { return user_data() / "Korvane 10_paths.txt"; }
  QTemporaryDir dir;
};

TEST_F(Startup, FirstStartCreatesTheDataFolderLogAndPathsFile) {
  Session session(root());
  const app::Data& data = *session.data;
  EXPECT_TRUE(fs::is_directory(user_data()));
  EXPECT_EQ(data.user_data, user_data());
  EXPECT_EQ(data.logfile, log());
  EXPECT_EQ(data.paths_file, paths());
  EXPECT_EQ(data.preferences_file, user_data() / "preferences.txt");

  // regex_match has to cover the whole file, so a second line or a missing final newline fails as
  // well as a malformed date.
  const std::regex one_launch_line(R"(\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d\d )"
                                   R"(\d\d:\d\d:\d\d - Korvane 10 launched\n)");
  EXPECT_TRUE(std::regex_match(read_file(log()), one_launch_line)) << read_file(log());
  // A folder that is not yet known is written as a dot, while the map in memory holds an empty
  // string for it.
  EXPECT_EQ(read_file(paths()), "in?.\nout?.\n");
  // A start only sets the path of the preferences file; without a file the values equal a
  // default-built Preferences.
  EXPECT_FALSE(fs::exists(data.preferences_file));
  EXPECT_EQ(data.preferences, lenticular::Preferences{});
  EXPECT_EQ(data.preferences.gamma, 0.06);
  EXPECT_EQ(data.preferences.sf, 2);
  EXPECT_EQ(data.preferences.Resize_interpolation, 3);
  EXPECT_EQ(data.preferences.Warp_interpolation, 1);
  EXPECT_EQ(data.preferences.Length_units, "mm");
}

TEST_F(Startup, SessionContextStartsWithItsInitialValues) {
  Session session(root());
  const app::Data& data = *session.data;
  EXPECT_EQ(data.softname, "Korvane 10");
  EXPECT_EQ(data.about, QString("Korvane 10 Version: ") + lenticular::program_version);
  EXPECT_EQ(data.OS, "Linux");
  EXPECT_EQ(data.root_width, 1714);
  EXPECT_EQ(data.root_height, 880);
  EXPECT_EQ(data.background_image.size(), QSize(180, 100));
  EXPECT_EQ(data.background_image.pixelColor(0, 0), QColor("#F0F0F0"));
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_TRUE(data.active_seq.empty());
  EXPECT_TRUE(data.history.empty());
  EXPECT_TRUE(data.outputs.empty());
  EXPECT_FALSE(data.imseq.im.has_value());
  EXPECT_EQ(data.imseq.alpha, "");
  EXPECT_FALSE(data.picture.defined);
  EXPECT_EQ(data.picture.PAR.value, 1.0);
  EXPECT_EQ(data.picture.nom_dpi, 1000);
  EXPECT_EQ(data.picture.pictwmin_inch, 0.39);
  EXPECT_EQ(data.picture_data.get(), "");
  // The members are joined with ||, so a failure tells that one of them is set but not which.
  EXPECT_FALSE(data.hppi || data.vppi || data.Korvane || data.current_job);
  EXPECT_FALSE(data.general.run_as_function || data.general.edit_preferences);
  EXPECT_TRUE(data.general.clear_on_new);
  EXPECT_EQ(data.parallax_measurement.header, "Parallax measurement");
  EXPECT_EQ(data.parallax_measurement.buttons,
            (std::vector<std::string>{"set front parallax", "set back parallax"}));
  EXPECT_FALSE(data.average.nim_av || data.average.lpi);
}

// The inner block destroys the first session before the log is changed, so the two sessions never
// share the folder at the same time.
TEST_F(Startup, SecondStartEmptiesTheLog) {
  { Session first(root()); }
  // write_file replaces the content, so the old text is read and written back in front of the
  // marker line.
  write_file(log(), read_file(log()) + "a line of an earlier run\n");
  Session second(root());
  const std::string text = read_file(log());
  // One newline means that only the launch line of the second start is left.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(text.find("earlier"), std::string::npos);
}

TEST_F(Startup, PathsFileIsRewrittenWithExactlyInAndOut) {
  fs::create_directories(user_data());
  const fs::path job = root() / "job.txt";
  write_file(job, "x");
  // Three cases in one file: x is not a known key and is dropped, out names an existing file and
  // becomes the folder holding it, and the line without a question mark is ignored. As no line
  // gives in, it ends as an empty string and is written as a dot.
  write_file(paths(), "x?/a\nout?" + job.string() + "\nno question mark\n");
  Session session(root());
  EXPECT_EQ(session.data->paths, (lenticular::PathsMap{{"in", ""}, {"out", root().string()}}));
  EXPECT_EQ(read_file(paths()), "in?.\nout?" + root().string() + "\n");
}

// The question mark also separates key from folder, so in?/data/what?now yields /data/what. The
// start writes the shortened value back, which makes the cut permanent.
TEST_F(Startup, FolderNameWithQuestionMarkIsCutWhenReadBack) {
  fs::create_directories(user_data());
  write_file(paths(), "in?/data/what?now\nout?/data/out\n");
  Session session(root());
  EXPECT_EQ(session.data->paths.at("in"), "/data/what");
  EXPECT_EQ(read_file(paths()), "in?/data/what\nout?/data/out\n");
}

// The file was read without a check, so a value the form refuses acted at every start.
// It is checked by the form's rule: a refused value keeps its factory value, and the user
// is told once the window is up.
TEST_F(Startup, PreferencesFileIsCheckedAsTheFormChecksIt) {
  fs::create_directories(user_data());
  // Three values pass and 9 is refused for Resize interpolation; Warp interpolation has no line at
  // all, so refused and missing values are both covered.
  write_file(user_data() / "preferences.txt",
             "de-Ghosting coefficient g:0.1\nShift interpolation factor:3\nLength units:inch\n"
             "Resize interpolation:9\n");
  Session session(root());
  const lenticular::Preferences& preferences = session.data->preferences;
  EXPECT_EQ(preferences.gamma, 0.1);
  EXPECT_EQ(preferences.sf, 3);
  EXPECT_EQ(preferences.Length_units, "inch");
  EXPECT_EQ(preferences.Resize_interpolation, 3) << "refused: factory value";
  EXPECT_EQ(preferences.Warp_interpolation, 1) << "missing line: factory value";
  // ASSERT ends the test here if the count differs, because the next lines index shown[0]. Session
  // installs the scripted dialogs after get_data returns, so the message is recorded only because
  // it is raised later in the start.
  ASSERT_EQ(session.dialogs->shown.size(), 1u);
  EXPECT_EQ(session.dialogs->shown[0].title, "Preferences");
  EXPECT_NE(session.dialogs->shown[0].text.indexOf("Resize interpolation must be one of"), -1)
      << session.dialogs->shown[0].text.toStdString();
  EXPECT_FALSE(session.data->general.run_as_function || session.data->general.edit_preferences);
}

TEST_F(Startup, DataFolderThatCannotBeCreatedStopsWithItsName) {
  // A plain file at the place of the parent folder makes creation fail whatever rights the test
  // runs with.
  write_file(root() / "Brivolt", "a file where the vendor folder belongs");
  app::MainWindow window;
  try {
    app::get_data(&window, root());
    FAIL() << "start-up must stop";
  } catch (const std::runtime_error& e) {
    // The message has to name the full data folder, although the obstacle is its parent.
    EXPECT_NE(std::string(e.what()).find("Cannot create the data folder " + user_data().string()),
              std::string::npos)
        << e.what();
  }
}

// Only a SettingsFileError is caught, so any other exception type fails the test; the message must
// contain the path of the file.
TEST_F(Startup, UnreadablePathsFileStopsWithItsName) {
  fs::create_directories(paths());  // a folder cannot be read as the paths file
  app::MainWindow window;
  try {
    app::get_data(&window, root());
    FAIL() << "start-up must stop";
  } catch (const lenticular::SettingsFileError& e) {
    EXPECT_NE(std::string(e.what()).find(paths().string()), std::string::npos) << e.what();
  }
}

}  // namespace
