// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sequence_io.h"

#include <system_error>

#include "cli/output_files.h"
#include "imaging/errors.h"
#include "imaging/io/output_file.h"
#include "imaging/io/temp_file.h"

namespace fs = std::filesystem;

namespace cli {

// Opens a numbered input sequence and saves results as numbered files, with InputSequence carrying
// paths, pixel aspect and colour profile from one end to the other. A command either loads all
// views with read_input_sequence and saves them with write_output_sequence, or opens the sequence
// unread and passes it to stream_output_sequence. Both ways of saving go through output_files,
// which settles and checks the names before a folder is made or a view written.
InputSequence open_input_sequence(const fs::path& first) {
  InputSequence input;
  if (const std::string cause = lenticular::missing_file_cause(first); !cause.empty())
    throw lenticular::SequenceError("Error", "Cannot read " + first.string() + ": " + cause);
  input.location = lenticular::locate_sequence(first);
  input.paths = lenticular::sequence_paths(input.location);
  // From here on there are at least two paths, which front() and profiles[0] below rely on.
  if (input.paths.size() < 2)
    throw lenticular::SequenceError("Error", "We need at least two images in the sequence");
  input.markers = lenticular::read_markers(input.location.folder);
  try {
    input.first = imaging::read_image_info(input.paths.front());
  } catch (const imaging::ImageError& e) {
    // Rethrown as SequenceError, so callers meet one error type for an input that cannot be
    // opened.
    throw lenticular::SequenceError("Error", e.what());
  }
  input.PAR = lenticular::import_pixel_aspect(input.markers, input.first.resolution, lenticular::PixelAspect{});
  // Every saved view carries the views' colour profile, so it is known before the first is
  // written. A header that cannot be read fails when its view is read, naming the file.
  std::vector<std::optional<imaging::IccProfile>> profiles(input.paths.size());
  // Slot i belongs to paths[i]. The first header is already read, so the loop starts at 1, and an
  // unreadable header leaves its slot empty.
  profiles[0] = input.first.profile;
  for (std::size_t i = 1; i < input.paths.size(); ++i) {
    try {
      profiles[i] = imaging::read_image_info(input.paths[i]).profile;
    } catch (const imaging::ImageError&) {
    }
  }
  input.profile = lenticular::sequence_profile(profiles, input.paths);
  return input;
}

InputSequence read_input_sequence(const fs::path& first, imaging::Filter filter) {
  InputSequence input = open_input_sequence(first);
  lenticular::LoadedSequence loaded = lenticular::read_sequence(input.paths, filter);
  input.views = std::move(loaded.images);
  // Replaces the profile worked out from the headers with the one found while reading the views.
  input.profile = std::move(loaded.profile);
  return input;
}

std::pair<fs::path, fs::path> in_and_out(const Args& args) {
  if (args.positional().size() != 2)
    throw UsageError("Expected the first view of the sequence and the first output file name");
  // Only FIRST_OUT itself is checked here; comparing outputs with inputs has to wait until the
  // sequence is listed, in output_files.
  check_output_file(args.positional()[1]);
  return {args.positional()[0], args.positional()[1]};
}

// Meant for a direct call to output_files; the check, write and stream functions below pass
// input.paths alone.
std::vector<fs::path> job_inputs(const InputSequence& input, const Args& args) {
  std::vector<fs::path> inputs = input.paths;
  if (args.has("settings")) inputs.push_back(args.text("settings"));
  return inputs;
}

std::vector<fs::path> output_files(const fs::path& first_out, std::size_t count,
                                   const std::string& default_extension,
                                   const std::vector<fs::path>& inputs, const lenticular::PixelAspect& PAR) {
  auto files = lenticular::numbered_save_paths(first_out, count, default_extension);
  // The whole list is compared, since a later number can hit an input even when the first name is
  // free.
  refuse_inputs_as_outputs(files, inputs);
  for (const fs::path& file : files)
    if (const char* cause = imaging::special_file_cause(file))
      throw std::runtime_error("Cannot write " + file.string() + ": " + cause);
  // A PAR of 1.25 gives 800 by 1000 dpi. One file stands for all, as they share format and
  // density.
  if (!files.empty()) imaging::check_file_resolution(files.front(), imaging::Resolution{1000 / PAR.value, 1000});
  return files;
}

void check_output_sequence(const fs::path& first_out, std::size_t count, const InputSequence& input) {
  // Called for its exceptions; the list is dropped. It tests the input's own PAR, while the saving
  // functions test the PAR they are given.
  output_files(first_out, count, input.location.extension, input.paths, input.PAR);
}

std::vector<fs::path> write_output_sequence(const fs::path& first_out, const imaging::Sequence& views,
                                            const lenticular::PixelAspect& PAR, const InputSequence& input) {
  const auto files = output_files(first_out, views.size(), input.location.extension, input.paths, PAR);
  write_numbered_sequence(files, views, PAR, input.profile.profile);
  return files;
}

std::vector<fs::path> stream_output_sequence(const fs::path& first_out, const InputSequence& input,
                                             imaging::Filter filter, const std::vector<std::size_t>& sources,
                                             const lenticular::ViewMaker& make, const lenticular::PixelAspect& PAR,
                                             imaging::Progress& progress) {
  // One output per entry of sources, not per input view: sources {0, 0, 1} makes three files.
  auto files = output_files(first_out, sources.size(), input.location.extension, input.paths, PAR);
  // Comes after the checks, so a refused output leaves no new folder behind.
  if (!files.empty()) make_output_folder(files.front());
  lenticular::stream_sequence({input.paths, input.first, filter}, sources, make, {files, PAR.value, 1000, input.profile.profile}, progress);
  return files;
}

void write_numbered_sequence(const std::vector<fs::path>& files, const imaging::Sequence& views,
                             const lenticular::PixelAspect& PAR,
                             const std::optional<imaging::IccProfile>& profile) {
  // front() below needs an element; with no files, no folder is made either.
  if (files.empty()) return;
  make_output_folder(files.front());
  lenticular::write_sequence(files, views, PAR.value, 1000, imaging::no_progress(), profile);
}

}  // namespace cli
