// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace tool with prints too large for memory (here: with the available memory
// made tiny): the output file is asked first, refused for a format that cannot be written
// band by band or a disk without room, and the print written band by band is byte for
// byte the print made in memory and saved from the viewer, with the views' colour profile;
// the window states the print's size and densities. Views with different profiles are
// refused before any work.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "support/icc_profiles.h"

namespace {

namespace fs = std::filesystem;
using testing_support::act;
using testing_support::button;
using testing_support::TempSession;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InterlaceBands : public ::testing::Test {
 protected:
  InterlaceBands() : folder(fs::path(s.dir.path().toStdString()) / "shoot") {
    fs::create_directories(folder);
  }

  void write_views(int count, const std::optional<imaging::IccProfile>& profile,
                   const std::optional<imaging::IccProfile>& last_profile) {
    for (int i = 1; i <= count; ++i) {
      imaging::Image view(60, 48, imaging::Mode::RGB);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 60; ++x)
          for (int b = 0; b < 3; ++b)
            view.at(x, y, b) = static_cast<std::uint8_t>((x + 3 * i) * 41 + y * 13 + b * 70);
      imaging::write_image(folder / ("view0" + std::to_string(i) + ".png"), view, std::nullopt,
                           {.profile = i == count ? last_profile : profile});
    }
  }
  void import() {
    s.dialogs().answer_path(QString::fromStdString((folder / "view01.png").string()));
    app::run_tool(s.data(), "Import sequence");
  }
  /// Runs Sequence > "Interlace" with a submitted form; `then` acts on the panel that ends it.
  void interlace(const std::function<void(QWidget*)>& then) {
    act(s.data(), [](QWidget* frame) {
      frame->findChild<QLineEdit*>("hppi")->setText("720");
      frame->findChild<QLineEdit*>("lpi")->setText("40");
      frame->findChild<QLineEdit*>("pictw")->setText("20");
      frame->findChild<QLineEdit*>("picth")->setText("20");
      button(frame, "Submit")->click();
    });
    if (then) act(s.data(), then);
    app::run_tool(s.data(), "Interlace");
  }

  /// The print, its caption and its buttons are all in sight: the work area does not
  /// scroll.
  bool fits_the_work_area() {
    testing_support::settle();
    return s.data().bc->verticalScrollBar()->maximum() == 0;
  }

  TempSession s;
  fs::path folder;
};

TEST_F(InterlaceBands, LargePrintIsWrittenBandByBandToTheFileAskedFirst) {
  const imaging::IccProfile adobe = test_support::icc_profile("Adobe RGB (1998)");
  write_views(6, adobe, adobe);
  import();
  app::Data& data = s.data();

  // In memory: saved from the viewer, which states the print's size and densities.
  const fs::path whole = folder / "whole.tif";
  QString caption;
  interlace([&](QWidget* frame) {
    caption = frame->findChild<QLabel*>("caption")->text();
    EXPECT_TRUE(fits_the_work_area());
    s.dialogs().answer_path(QString::fromStdString(whole.string()));
    button(frame, "Save interlace")->click();
  });
  EXPECT_TRUE(caption.startsWith("882 x 78 pixels, 31.12 x 26.0 mm, 720.0 x 76.2 pixels/inch; trim box (left, "
                                 "top, right, bottom): "))
      << caption.toStdString();
  ASSERT_TRUE(fs::exists(whole));

  // Too large for the memory there is: the file comes first. A JPEG name and a disk
  // without room are refused and asked again; a cancelled dialog would end the tool.
  data.available_memory = [] { return std::optional<std::uint64_t>(1000); };
  data.free_disk_space = [](const fs::path& file) {
    return std::optional<std::uint64_t>(file.parent_path().filename() == "full" ? 1000 : 1'000'000'000);
  };
  fs::create_directories(folder / "full");
  const fs::path banded = folder / "banded.tif";
  s.dialogs().shown.clear();
  s.dialogs().answer_path(QString::fromStdString((folder / "print.jpg").string()));
  s.dialogs().answer_path(QString::fromStdString((folder / "full" / "print.tif").string()));
  s.dialogs().answer_path(QString::fromStdString(banded.string()));
  QString written;
  interlace([&](QWidget* frame) {
    written = frame->findChild<QLabel*>("caption")->text();
    EXPECT_TRUE(fits_the_work_area());
    button(frame, "Close")->click();
  });
  // The file dialog, the JPEG refusal, the dialog again, no room, the dialog a third time.
  ASSERT_EQ(s.dialogs().shown.size(), 5u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Save interlace");
  EXPECT_EQ(s.dialogs().shown[1].title, "Error");
  EXPECT_TRUE(s.dialogs().shown[1].text.contains("Choose a .tif or .png file name"))
      << s.dialogs().shown[1].text.toStdString();
  EXPECT_EQ(s.dialogs().shown[3].text,
            "Not enough room on the disk for print.tif: it needs 0.27 MB and 0.00 MB are free");
  EXPECT_EQ(written, "Saved as " + QString::fromStdString(banded.string()) + ": " + caption);
  EXPECT_FALSE(fs::exists(folder / "print.jpg"));
  EXPECT_FALSE(fs::exists(folder / "full" / "print.tif"));
  EXPECT_TRUE(bytes_of(banded) == bytes_of(whole));
  EXPECT_EQ(imaging::read_image(banded).profile, adobe);
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Interlaced", whole}, {"Interlaced", banded}}));
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_EQ(*data.hppi, 720);
  EXPECT_EQ(data.paths["out"], folder.string());

  // Cancelling the file dialog makes nothing.
  s.dialogs().answer_path("");
  interlace({});
  EXPECT_EQ(data.outputs.size(), 2u);
}

TEST_F(InterlaceBands, ViewsWithDifferentProfilesAreRefused) {
  write_views(3, test_support::icc_profile("Adobe RGB (1998)"),
              test_support::icc_profile("sRGB IEC61966-2.1"));
  import();
  interlace({});
  ASSERT_FALSE(s.dialogs().shown.empty());
  EXPECT_EQ(s.dialogs().shown.back().title, "Error");
  EXPECT_EQ(
      s.dialogs().shown.back().text,
      "The views have different colour profiles: view01.png has Adobe RGB (1998) and view03.png has sRGB "
      "IEC61966-2.1. Convert them to one profile before interlacing.");
  EXPECT_EQ(testing_support::steps(s.data()), QStringList{"Imported"});
}

}  // namespace
