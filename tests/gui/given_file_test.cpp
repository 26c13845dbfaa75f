// SPDX-License-Identifier: GPL-3.0-or-later
// A file given at start (`korvane FILE`, or opened with Korvane 10 from the desktop) is
// opened by the File menu's tool for it, as if the user had picked it in that tool's dialog.
#include "app/given_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/data.h"
#include "app/tool_registry.h"
#include "gui/support/imported_views.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"

namespace fs = std::filesystem;

namespace {

QString qt(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST(GivenFile, AViewImportsItsSequenceAndAResumeFileResumes) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  const fs::path folder = fs::path(s.dir.path().toStdString()) / "shoot";
  fs::create_directories(folder);
  const imaging::Sequence views = testing_support::varied_views(3, 24, 16);
  for (int i = 0; i < 3; ++i)
    imaging::write_image(folder / ("view00" + std::to_string(i + 1) + ".png"), views[i]);

  app::open_given_file(data, folder / "view001.png");
  EXPECT_EQ(data.active_seq.size(), 3u);
  EXPECT_TRUE(std::none_of(s.dialogs().shown.begin(), s.dialogs().shown.end(),
                           [](const auto& shown) { return shown.kind == "open_file"; }));
  // The session's own dialogs answer again: an import cancelled there changes nothing.
  s.dialogs().answer_path("");
  app::run_tool(data, "Import sequence");
  EXPECT_EQ(s.dialogs().unanswered(), 0u);
  EXPECT_EQ(data.active_seq.size(), 3u);

  // A damaged resume file reaches the resume tool, which names it; the extension's case
  // does not matter.
  const fs::path damaged = folder / "job.KVR";
  testing_support::write_file(damaged, "KVRESUME and not much more");
  s.dialogs().shown.clear();
  app::open_given_file(data, damaged);
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Error");
  EXPECT_TRUE(s.dialogs().shown[0].text.startsWith("Cannot resume from " + qt(damaged)))
      << s.dialogs().shown[0].text.toStdString();
  EXPECT_EQ(data.active_seq.size(), 3u);
}

}  // namespace
