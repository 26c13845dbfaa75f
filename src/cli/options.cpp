// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <sstream>

#include "lenticular/numbers.h"

namespace cli {

const char* const filter_option_help =
    "  --filter  the \"Resize interpolation\" preference: 0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, 4 box, "
    "5 Hamming [3]\n";

imaging::Filter filter_option(const Args& args) {
  const auto code = args.whole("filter");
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
  return args.text("o");
}

std::pair<std::filesystem::path, std::filesystem::path> in_and_out(const Args& args) {
  if (args.positional().size() != 2)
    throw UsageError("Expected the first view of the sequence and the first output file name");
  return {args.positional()[0], args.positional()[1]};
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
