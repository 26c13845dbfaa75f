// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence jobs that make every output view from one input view run from files to files a
// few views at a time: each core reads a view, makes its output views and writes them, then
// takes the next. The memory holds a few views, whatever the length of the sequence, where
// reading all, making all and writing all would hold two copies of it.
//
// Views are read as read_sequence reads them (in the first view's mode and size) and
// written as write_sequence writes them, all or nothing: a view that cannot be read, made
// or written leaves no file of the output and every old file as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/image.h"
#include "imaging/io/codec.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"

namespace lenticular {

/// The views a streamed job reads: their files and the first file's header, whose size and
/// mode every view is read in (another size resized with `filter`).
struct StreamSource {
  std::vector<std::filesystem::path> paths;
  imaging::ImageInfo first;
  imaging::Filter filter = imaging::Filter::Bicubic;
};

/// Where a streamed job writes: one numbered file per output view, at (nom_dpi / PAR,
/// nom_dpi) dots per inch with the views' colour profile, as write_sequence.
struct StreamTarget {
  std::vector<std::filesystem::path> files;
  double par = 1;
  int nom_dpi = 1000;
  std::optional<imaging::IccProfile> profile;
};

/// Makes output view `output` from the input view it comes from (its own copy, to keep or
/// to change).
using ViewMaker = std::function<imaging::Image(std::size_t output, imaging::Image view)>;

/// Output view j is make(j, input view sources[j]), written to target.files[j]. Every input
/// view is read once, however many outputs come from it, and the inputs are taken in order,
/// so the first one that cannot be read is the one named, for any thread count. Progress
/// steps once per output view. Throws SequenceError("Error", …) naming the file for a view
/// that cannot be read or written (or an image error of `make`); other errors of `make`
/// pass through. Either way the files
/// written so far are removed.
void stream_sequence(const StreamSource& source, const std::vector<std::size_t>& sources, const ViewMaker& make,
                     const StreamTarget& target, imaging::Progress& progress = imaging::no_progress());

/// 0, 1, …, n − 1: every view makes one output view of its own.
std::vector<std::size_t> each_view_once(std::size_t n);

}  // namespace lenticular
