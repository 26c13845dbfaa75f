// SPDX-License-Identifier: GPL-3.0-or-later
// A session whose active sequence was imported as a user imports it: view1.png …
// viewN.png written to a folder and read through File > "Import sequence".
#pragma once

#include <QPixmap>
#include <functional>

#include "app/image_qt.h"
#include "app/tool_registry.h"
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

}  // namespace testing_support
