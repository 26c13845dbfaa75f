// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sequence_io.h"

#include <sstream>
#include <system_error>

#include "lenticular/numbers.h"

namespace fs = std::filesystem;

namespace cli {

InputSequence read_input_sequence(const fs::path& first, imaging::Filter filter) {
  InputSequence input;
  std::error_code error;
  if (!fs::is_regular_file(first, error))
    throw lenticular::SequenceError("Error", "Cannot read " + first.string() + ": no such file");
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

std::pair<fs::path, fs::path> in_and_out(const Args& args) {
  if (args.positional().size() != 2)
    throw UsageError("Expected the first view of the sequence and the first output file name");
  return {args.positional()[0], args.positional()[1]};
}

imaging::Filter filter_option(const Args& args) {
  const auto code = args.whole("filter");
  if (!code) return imaging::Filter::Bicubic;
  const auto filter = imaging::filter_from_code(static_cast<int>(*code));
  if (!filter) throw UsageError("Option --filter must be a code from 0 to 5, not " + std::to_string(*code));
  return *filter;
}

std::vector<double> number_list(const Args& args, const std::string& name, std::size_t count) {
  std::vector<double> numbers;
  std::istringstream in(args.text(name));
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto value = lenticular::parse_decimal(item);
    if (!value) throw UsageError("Option --" + name + ": \"" + item + "\" is not a number");
    numbers.push_back(*value);
  }
  if (numbers.size() != count)
    throw UsageError("Option --" + name + " needs " + std::to_string(count) + " numbers separated by commas");
  return numbers;
}

}  // namespace cli
