// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of the tools that change every view alike by two sliders while the user
// watches one view (brightness and contrast, de-ghost levels): the preview on top, the two
// adjustment sliders and the image slider below it, each with its label, then "Set",
// "Help" and "Cancel".
//
// The preview works on thumbnails made once when the panel opens. A slider move
// recomputes only the view on show, on a worker thread, so the sliders never wait for the
// arithmetic; moves that arrive meanwhile fold into one recomputation with the latest
// positions. Once the view on show is current, the other views are prepared in the
// background, so the image slider only swaps finished images.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

#include "app/wait.h"
#include "imaging/image.h"

namespace app {
struct Data;
}

namespace tools {

/// One adjustment slider: its label, its object name (which tests find it by) and its range.
struct AdjustmentSlider {
  QString label;
  QString name;
  int min = 0;
  int max = 0;
  int initial = 0;
};

struct AdjustmentPanelSpec {
  AdjustmentSlider first;
  AdjustmentSlider second;
  /// Pixel aspect ratio the thumbnails are shown with.
  double PAR = 1;
  /// Shown by "Help".
  std::string help_text;
};

/// The preview of thumbnail `index` (0-based) for the two slider positions. Runs on a
/// worker thread: it may read the thumbnails and what it holds by value, nothing else.
using AdjustmentPreview = std::function<imaging::Image(const imaging::Sequence& thumbnails, int first,
                                                       int second, std::size_t index)>;

/// How the panel closed and the slider positions then.
struct AdjustmentChoice {
  app::WaitResult how = app::WaitResult::abandoned;
  int first = 0;
  int second = 0;
};

/// Makes the thumbnails of `views` (off the GUI thread, with progress) for a room of the
/// work area's width less 30 and height less 180, shows the panel in a new work-area frame
/// and waits: "Set" gives submitted, "Cancel" cancelled, both removing the frame; a frame
/// taken off the work area gives abandoned. Cancelling the thumbnails gives cancelled.
AdjustmentChoice ask_adjustment(app::Data& data, const imaging::Sequence& views,
                                const AdjustmentPanelSpec& spec, AdjustmentPreview preview);

}  // namespace tools
