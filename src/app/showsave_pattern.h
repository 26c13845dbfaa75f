// SPDX-License-Identifier: GPL-3.0-or-later
// The single-image viewer with which the interlace tool and every pattern tool end.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "imaging/icc_profile.h"
#include "imaging/io/codec.h"
#include "imaging/image.h"

namespace lenticular {
class PrintPreview;
}

namespace app {

struct Data;

/// A tool the viewer offers with a button beside its own ("Lens simulation" after
/// Interlace). The button puts the viewer away while `run` has the work area; `run`
/// returns true when it ended through its own buttons, and the viewer then shows again
/// with nothing lost, false when another tool took the work area.
struct ViewerTool {
  QString label;
  std::function<bool()> run;
};

/// Shows `pattern` stretched so that its two printing densities (data.hppi, data.vppi)
/// look equal, with the buttons "Save " + name and "Cancel", and returns when the user
/// has used one of them; the work area then shows the active sequence again. Returns the
/// file the pattern was saved to, empty when it was not saved.
///
/// `caption`, when given, is shown below the image (the interlace tool states the print's
/// size and densities there).
///
/// Saving writes the full-size pattern with the resolution (hppi, vppi) when both are set
/// (no resolution otherwise) and the colour profile and text records of `options`, in the
/// format of the extension typed (.png, .jpg, .jpeg, .tif, .tiff, .gif; an image with alpha is written as RGB to
/// JPEG), remembers the folder and says "Pattern saved". A file that cannot be written (a
/// size the format cannot hold, no room on the disk, checked first, a failed write) gives
/// an "Error" message and leaves the pattern on screen, so it can be saved elsewhere. When
/// the panel leaves the work area otherwise (another tool starts), it returns at once.
std::filesystem::path showsave_pattern(Data& data, const imaging::Image& pattern, const std::string& name = "",
                                       const std::string& caption = "", const imaging::WriteOptions& options = {},
                                       const ViewerTool& tool = {});

/// Shows a print already written to its file, made band by band and never held whole:
/// its display-size picture (shown as the print would be, at data.hppi and data.vppi),
/// `caption` below it and a "Close" button; returns when it is closed, and the work area
/// then shows the active sequence again (at once when another tool takes the work area).
void show_written_pattern(Data& data, const lenticular::PrintPreview& preview, const std::string& caption,
                          const ViewerTool& tool = {});

}  // namespace app
