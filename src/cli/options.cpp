// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <sstream>

#include "cli/output_files.h"
#include "lenticular/numbers.h"

namespace cli {

// Turns option texts held by Args into checked values, next to the help texts that describe them.
// The number readers parse the text first, then test it, and throw UsageError on a misfit;
// size_option hands each half of its text to pixel_side. output_option also looks at the disk,
// through the checks of output_files.h.
const char* const filter_option_help =
    "  --filter  the \"Resize interpolation\" preference: 0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, 4 box, "
    "5 Hamming [3]\n";

const char* const output_option_help =
    "  -o OUT  the image file to write: .png, .jpg, .tif or .gif (its folder is created when missing)\n";

const char* const all_views_help =
    "  Memory: this command holds all views at once, so it needs room for the whole sequence "
    "(the other sequence commands hold a few views at a time)\n";

std::string sequence_io_help(const std::string& no_extension) {
  return "  FIRST_VIEW  the first view of a numbered sequence (view001.png); the views up to the first gap are "
         "read, with the folder's LR.txt, RL.txt and PAR.txt\n"
         "  FIRST_OUT  the first output file name: view_0.png writes view_0.png, view_1.png, ... (without an "
         "extension: " + no_extension + "); its folder is created when missing\n"
         "  --filter  views of another size than the first are resized with: 0 nearest, 1 Lanczos, 2 bilinear, "
         "3 bicubic, 4 box, 5 Hamming [3]\n";
}

imaging::Filter filter_option(const Args& args) {
  const auto code = args.whole("filter");
  // The same filter as code 3, which the help texts show as the default in brackets; change them
  // together.
  if (!code) return imaging::Filter::Bicubic;
  // The range is checked on the whole number read, before it is narrowed to an int.
  const auto filter = *code >= 0 && *code <= 5 ? imaging::filter_from_code(static_cast<int>(*code)) : std::nullopt;
  if (!filter)
    throw UsageError("Option --filter must be 0 to 5 (0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, 4 box, "
                     "5 Hamming), not " + args.text("filter"));
  return *filter;
}

std::filesystem::path output_option(const Args& args) {
  if (!args.has("o") || !args.positional().empty()) throw UsageError("Give the output file with -o");
  const std::filesystem::path out = args.text("o");
  check_output_file(out);
  // Paths that do not exist are passed over in this check, so only an existing settings file can
  // clash with OUT.
  refuse_inputs_as_outputs({out}, {args.text("settings")});
  return out;
}

int pixel_side(const std::string& text, const std::string& what) {
  const auto value = lenticular::parse_whole(text);
  // The upper bound also makes the cast to int below lossless.
  if (!value || *value < 1 || *value > 1'000'000)
    throw UsageError(what + " must be a whole number of pixels from 1 to 1000000, not \"" + text + "\"");
  return static_cast<int>(*value);
}

std::optional<std::pair<int, int>> size_option(const Args& args, const std::string& name) {
  if (!args.has(name)) return std::nullopt;
  const std::string size = args.text(name);
  // Splits at the first x: "1200x800" gives "1200" and "800", while "10x20x30" leaves "20x30" for
  // pixel_side to judge as the height.
  const auto x = size.find_first_of("xX");
  if (x == std::string::npos)
    throw UsageError("Option --" + name + " must be WxH, such as 1200x800, not \"" + size + "\"");
  // Braces evaluate from left to right, so when both sides are bad the width is the one reported.
  return std::pair{pixel_side(size.substr(0, x), "The width of --" + name),
                   pixel_side(size.substr(x + 1), "The height of --" + name)};
}

std::vector<double> number_list(const Args& args, const std::string& name, std::size_t count) {
  std::vector<double> numbers;
  std::istringstream in(args.text(name));
  std::string item;
  // "1,,2" passes an empty item to the parser; an empty text gives no items and is left to the
  // count check.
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
