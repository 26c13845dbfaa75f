// SPDX-License-Identifier: GPL-3.0-or-later
// What every `korvane-batch sequence ...` command shares: the two positional arguments
// (the first view of the input sequence, the first file name of the output), reading the
// input as the import does (markers, pixel aspect, colour profile, odd-sized views
// resized) and saving the result as numbered files at (1000 / PAR, 1000) dpi with the
// input's colour profile, as "Save active sequence" does.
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
#include "lenticular/sequence/sequence_stream.h"

namespace cli {

/// A sequence given by its first view.
struct InputSequence {
  lenticular::SequenceLocation location;
  std::vector<std::filesystem::path> paths;
  imaging::ImageInfo first;  // the first view's header: every view is read in its size and mode
  imaging::Sequence views;   // empty when opened to be streamed
  lenticular::SequenceMarkers markers;
  lenticular::PixelAspect PAR;
  lenticular::SequenceProfile profile;
};

/// The two positional arguments FIRST_VIEW and FIRST_OUT; FIRST_OUT is checked for the
/// output folder rule (output_files.h) before any work. Throws UsageError unless there
/// are exactly two.
std::pair<std::filesystem::path, std::filesystem::path> in_and_out(const Args& args);

/// Opens the sequence that starts at `first` without reading its views: the files, the
/// markers, the first view's header and the pixel aspect. Throws SequenceError for names
/// without a serial number, fewer than two views or a first view that cannot be read.
InputSequence open_input_sequence(const std::filesystem::path& first);

/// Opens the sequence and reads every view, for the commands that need all views at once.
/// Throws as open_input_sequence does, and SequenceError for a view that cannot be read.
InputSequence read_input_sequence(const std::filesystem::path& first, imaging::Filter filter);

/// The files a job over `input` reads: its views and the --settings file when given.
std::vector<std::filesystem::path> job_inputs(const InputSequence& input, const Args& args);

/// The files `count` views of pixel aspect `PAR` are saved to from `first_out` (view007.png
/// → view7.png, view8.png, …; a name without an extension takes `default_extension`),
/// checked before any work: throws UsageError when one of them is one of `inputs`, and
/// std::runtime_error (or ImageIoError) when one is a FIFO, a device or a socket, when the
/// extension names no image format, or when the format cannot hold the density (1000 /
/// PAR, 1000) the views are saved with.
std::vector<std::filesystem::path> output_files(const std::filesystem::path& first_out, std::size_t count,
                                                const std::string& default_extension,
                                                const std::vector<std::filesystem::path>& inputs,
                                                const lenticular::PixelAspect& PAR);

/// Refuses, before the work, a result of `count` views whose files would replace views of
/// the input or could not be written (output_files with the input's extension, files and
/// pixel aspect).
void check_output_sequence(const std::filesystem::path& first_out, std::size_t count, const InputSequence& input);

/// The output of a command that works view by view, made and written a few views at a time:
/// output view j is make(j, input view sources[j]), written to output_files(first_out, …,
/// input) at (1000 / PAR, 1000) dpi, all or nothing (lenticular::stream_sequence); creates
/// the folder. Returns the files written.
std::vector<std::filesystem::path> stream_output_sequence(const std::filesystem::path& first_out,
                                                          const InputSequence& input, imaging::Filter filter,
                                                          const std::vector<std::size_t>& sources,
                                                          const lenticular::ViewMaker& make,
                                                          const lenticular::PixelAspect& PAR,
                                                          imaging::Progress& progress = imaging::no_progress());

/// Saves `views` as output_files(first_out, …, input), all or nothing, creating the
/// folder, with the input's colour profile. Returns the files written.
std::vector<std::filesystem::path> write_output_sequence(const std::filesystem::path& first_out,
                                                         const imaging::Sequence& views,
                                                         const lenticular::PixelAspect& PAR,
                                                         const InputSequence& input);

/// Saves `views` to `files` (from output_files) at (1000 / PAR, 1000) dpi with `profile`
/// when given: every file to a temporary file beside it, all renamed into place once all
/// are written, so a failure leaves every old file as it was. Creates the folder when
/// missing.
void write_numbered_sequence(const std::vector<std::filesystem::path>& files, const imaging::Sequence& views,
                             const lenticular::PixelAspect& PAR,
                             const std::optional<imaging::IccProfile>& profile = std::nullopt);

}  // namespace cli
