// SPDX-License-Identifier: GPL-3.0-or-later
// Folders for end-to-end runs of the sequence commands: the input sequence view1.png …
// viewN.png in in/, the command's output in out/, all in a temporary folder removed
// afterwards.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "imaging/image.h"
#include "imaging/io/codec.h"
#include "support/temp_dir.h"

namespace test_support {

struct SequenceFolders {
  SequenceFolders() { std::filesystem::create_directories(dir / "in"); }

  /// view1.png … viewN.png, view k being view(k).
  void write_views(int n, const std::function<imaging::Image(int k)>& view) const {
    for (int k = 1; k <= n; ++k) imaging::write_image(dir / "in" / ("view" + std::to_string(k) + ".png"), view(k));
  }
  std::string first() const { return (dir / "in" / "view1.png").string(); }
  std::string out(const std::string& name) const { return (dir / "out" / name).string(); }
  imaging::Image output(const std::string& name) const { return imaging::read_image(dir / "out" / name).image; }

  TempDir dir;
};

}  // namespace test_support
