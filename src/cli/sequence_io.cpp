// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sequence_io.h"

#include <system_error>

namespace fs = std::filesystem;

namespace cli {

InputSequence read_input_sequence(const fs::path& first, imaging::Filter filter) {
  InputSequence input;
  if (const std::string cause = lenticular::missing_file_cause(first); !cause.empty())
    throw lenticular::SequenceError("Error", "Cannot read " + first.string() + ": " + cause);
  input.location = lenticular::locate_sequence(first);
  input.paths = lenticular::sequence_paths(input.location);
  if (input.paths.size() < 2) throw lenticular::SequenceError("Error", "We need at least two images in the sequence");
  input.markers = lenticular::read_markers(input.location.folder);
  lenticular::LoadedSequence loaded = lenticular::read_sequence(input.paths, filter);
  input.views = std::move(loaded.images);
  input.PAR = lenticular::import_pixel_aspect(input.markers, loaded.first_resolution, lenticular::PixelAspect{});
  return input;
}

std::vector<fs::path> write_output_sequence(const fs::path& first_out, const imaging::Sequence& views,
                                            const lenticular::PixelAspect& PAR, const InputSequence& input) {
  return write_numbered_sequence(first_out, views, PAR, input.location.extension);
}

std::vector<fs::path> write_numbered_sequence(const fs::path& first_out, const imaging::Sequence& views,
                                              const lenticular::PixelAspect& PAR, const std::string& default_extension) {
  const auto files = lenticular::numbered_save_paths(first_out, views.size(), default_extension);
  if (!first_out.parent_path().empty()) {
    std::error_code error;
    fs::create_directories(first_out.parent_path(), error);
    if (error)
      throw lenticular::SequenceError("Error",
                                      "Cannot create " + first_out.parent_path().string() + ": " + error.message());
  }
  lenticular::write_sequence(files, views, PAR.value);
  return files;
}

}  // namespace cli
