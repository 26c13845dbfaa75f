// SPDX-License-Identifier: GPL-3.0-or-later
// What every `korvane-batch sequence ...` command shares: the two positional arguments
// (the first view of the input sequence, the first file name of the output), reading the
// input as the import does (markers, pixel aspect, odd-sized views resized) and saving
// the result as numbered files at (1000 / PAR, 1000) dpi, as "Save active sequence" does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "imaging/image.h"
#include "imaging/resample/resample.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_files.h"

namespace cli {

/// A sequence read from its first view.
struct InputSequence {
  lenticular::SequenceLocation location;
  std::vector<std::filesystem::path> paths;
  imaging::Sequence views;
  lenticular::SequenceMarkers markers;
  lenticular::PixelAspect PAR;
};

/// Reads the sequence that starts at `first`. Throws SequenceError for names without a
/// serial number, unreadable files or fewer than two views.
InputSequence read_input_sequence(const std::filesystem::path& first, imaging::Filter filter);

/// Saves `views` as numbered files named after `first_out` (view007.png → view7.png,
/// view8.png, …; a name without an extension takes the input's), creating its folder.
/// Returns the files written.
std::vector<std::filesystem::path> write_output_sequence(const std::filesystem::path& first_out,
                                                         const imaging::Sequence& views,
                                                         const lenticular::PixelAspect& PAR,
                                                         const InputSequence& input);

/// Saves `views` as numbered files named after `first_out`, a name without an extension
/// taking `default_extension`; creates the folder. Returns the files written.
std::vector<std::filesystem::path> write_numbered_sequence(const std::filesystem::path& first_out,
                                                           const imaging::Sequence& views,
                                                           const lenticular::PixelAspect& PAR,
                                                           const std::string& default_extension);

}  // namespace cli
