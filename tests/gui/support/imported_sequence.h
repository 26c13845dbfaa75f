// SPDX-License-Identifier: GPL-3.0-or-later
// A session whose active sequence was imported as a user imports it (view1.png …
// viewN.png written to a folder and read through File > "Import sequence"), and what the
// tests of the sequence tools check after a tool ran.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <utility>

#include "app/image_qt.h"
#include "app/tool_registry.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "imaging/image.h"
#include "imaging/ops/ops.h"
#include "support/sequence_folders.h"

namespace testing_support {

struct ImportedSequence {
  ImportedSequence(int n, const std::function<imaging::Image(int k)>& view) {
    folders.write_views(n, view);
    s.dialogs().answer_path(QString::fromStdString(folders.first()));
    app::run_tool(s.data(), "Import sequence");
    s.dialogs().shown.clear();
  }
  app::Data& data() { return s.data(); }

  TempSession s;
  test_support::SequenceFolders folders;
};

/// The image a label shows, back in the image library's terms, as RGB (an image that only
/// holds greys would otherwise come back as L).
inline imaging::Image shown_image(const QLabel* label) {
  imaging::Image shown = app::from_qimage(label->pixmap().toImage());
  if (shown.mode() == imaging::Mode::L) return imaging::convert(shown, imaging::Mode::RGB);
  return shown;
}

/// Whether the log holds the line " - " + `line`.
inline bool logged(const app::Data& data, const std::string& line) {
  return read_file(data.logfile).find(" - " + line + "\n") != std::string::npos;
}

/// A left click, once the widget is laid out as the user would see it.
inline void click(QWidget* widget) {
  settle();
  QTest::mouseClick(widget, Qt::LeftButton);
}

/// Types the entries into a settings form, in order (a key may come twice, as a user types
/// over a value), and presses "Submit".
inline void submit_form(QWidget* frame, std::initializer_list<std::pair<const char*, QString>> entries) {
  for (const auto& [key, text] : entries) frame->findChild<QLineEdit*>(key)->setText(text);
  QPushButton* submit = nullptr;
  for (QPushButton* candidate : frame->findChildren<QPushButton*>())
    if (candidate->text() == "Submit") submit = candidate;
  ASSERT_NE(submit, nullptr);
  click(submit);
}

/// What a sequence tool leaves: the active sequence `expected`, its step after the import
/// in the history, its launch line in the log, the work unsaved; "Undo" then brings
/// `before` back, saved as imported, and "Redo" the step again.
inline void expect_step_then_undo(app::Data& data, const imaging::Sequence& before,
                                  const imaging::Sequence& expected, const QString& step,
                                  const std::string& launch_line) {
  EXPECT_EQ(data.active_seq, expected);
  EXPECT_EQ(steps(data), (QStringList{"Imported", step}));
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_TRUE(logged(data, launch_line)) << launch_line;
  app::run_tool(data, "Undo");
  EXPECT_EQ(data.active_seq, before);
  EXPECT_EQ(steps(data), QStringList{"Imported"});
  EXPECT_FALSE(data.history.unsaved());
  app::run_tool(data, "Redo");
  EXPECT_EQ(data.active_seq, expected);
  app::run_tool(data, "Undo");
}

}  // namespace testing_support
