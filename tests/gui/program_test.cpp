// SPDX-License-Identifier: GPL-3.0-or-later
// The korvane program itself on bad input: it stops with one clear message on standard
// error and a failure exit code, without a crash. Its help and version need no display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#include "gui/support/session.h"
#include "lenticular/version.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int exit_code;
  QProcess::ExitStatus status;
  QString err;
};

// Starts korvane with `data_home` as the per-user data folder of the platform.
Outcome run_program(const fs::path& data_home, const QStringList& arguments = {}) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString(data_home.string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(KORVANE_BIN_DIR "/korvane", arguments);
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished();
  }
  return {program.exitCode(), program.exitStatus(), QString::fromLocal8Bit(program.readAllStandardError())};
}

TEST(Program, BadDataFolderOrPathsFileEndsStartUpWithAMessage) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();

  testing_support::write_file(root / "not a folder", "x");
  Outcome run = run_program(root / "not a folder");
  EXPECT_EQ(run.status, QProcess::NormalExit);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("Korvane 10 cannot start: Cannot create the data folder"))
      << run.err.toStdString();

  fs::create_directories(root / "home" / "Brivolt" / "Korvane 10" / "Korvane 10_paths.txt");
  run = run_program(root / "home");
  EXPECT_EQ(run.status, QProcess::NormalExit);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("Korvane 10 cannot start: Cannot read the paths file"))
      << run.err.toStdString();
}

TEST(Program, FailureInsideStartUpIsLoggedWithItsTrace) {
  QTemporaryDir dir;
  const fs::path home = fs::path(dir.path().toStdString()) / "home";
  const fs::path user_data = home / "Brivolt" / "Korvane 10";
  fs::create_directories(user_data);
  // Read as missing, but cannot be written back once the window is built.
  fs::create_symlink(fs::path(dir.path().toStdString()) / "gone" / "paths.txt",
                     user_data / "Korvane 10_paths.txt");
  const Outcome run = run_program(home);
  EXPECT_EQ(run.status, QProcess::NormalExit);
  EXPECT_EQ(run.exit_code, 1);
  const std::string log = testing_support::read_file(user_data / "Korvane 10.log");
  EXPECT_NE(log.find(" - Korvane 10 launched\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" - Exception occurred\nlenticular::SettingsFileError: Cannot write the paths file"),
            std::string::npos)
      << log;
  EXPECT_TRUE(run.err.contains("Exception occurred")) << run.err.toStdString();
}

// The program takes one file to open and nothing else; --help and --version answer
// before any window (the platform is left unset, so a display would be needed).
TEST(Program, TakesOneFileAndAnswersHelpAndVersion) {
  QTemporaryDir dir;
  const fs::path home = fs::path(dir.path().toStdString()) / "home";
  for (const QString& asked : {QString("--version"), QString("--help")}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(KORVANE_BIN_DIR "/korvane", {asked});
    ASSERT_TRUE(program.waitForFinished(30000)) << asked.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << asked.toStdString();
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(asked == "--version"
                                   ? QString("korvane (Korvane 10) ") + lenticular::program_version + "\n"
                                   : QString("Usage: korvane [FILE]\n")))
        << out.toStdString();
  }
  for (const auto& [arguments, message] :
       {std::pair{QStringList{"a.png", "b.png"}, "one file at a time, not 2"},
        std::pair{QStringList{"--bogus"}, "unknown option --bogus"}}) {
    const Outcome run = run_program(home, arguments);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exit_code, 2) << message;
    EXPECT_TRUE(run.err.contains(QString("korvane: ") + message + "\nUsage: korvane [FILE]"))
        << run.err.toStdString();
    EXPECT_FALSE(fs::exists(home)) << "no data folder is made for a wrong command line";
  }
}

}  // namespace
