// SPDX-License-Identifier: GPL-3.0-or-later
// Image-edit tests start from an imported sequence of small views with varied content, and
// wait for what a panel computes on its worker thread.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "gui/support/session.h"
#include "imaging/image.h"

namespace testing_support {

/// `count` views of width × height whose samples vary with position, view and band, so
/// every adjustment and warp changes them.
imaging::Sequence varied_views(int count, int width, int height, imaging::Mode mode = imaging::Mode::RGB);

/// Writes `views` as view001.png, view002.png … into `folder` (created), with "PAR.txt"
/// holding `par` unless it is empty, and imports them through File > "Import sequence".
void import_views(TempSession& session, const std::filesystem::path& folder, const imaging::Sequence& views,
                  const std::string& par = "");

/// Delivers events until `done` holds or `timeout_ms` has passed; returns done().
bool settle_until(const std::function<bool()>& done, int timeout_ms = 20000);

/// True when the work area holds one frame and it shows a sequence viewer: what a
/// cancelled tool leaves.
bool shows_the_sequence_alone(const app::Data& data);

}  // namespace testing_support
