// SPDX-License-Identifier: GPL-3.0-or-later
// Options that several korvane-batch commands share, read the same way everywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "imaging/resample/resample.h"

namespace cli {

/// --filter: a "Resize interpolation" code 0..5 (0 nearest, 1 Lanczos, 2 bilinear,
/// 3 bicubic, 4 box, 5 Hamming); bicubic when absent. Throws UsageError for anything else.
imaging::Filter filter_option(const Args& args);

/// The help line of --filter, for commands whose help lists it.
extern const char* const filter_option_help;
/// The help line of -o OUT, for commands that write one image.
extern const char* const output_option_help;
/// The help line of the sequence commands that need every view at once; the others read,
/// make and write a few views at a time, whatever the length of the sequence.
extern const char* const all_views_help;
/// The help lines of FIRST_VIEW and FIRST_OUT, for the commands that edit a sequence; the
/// --filter line with them, since it resizes views of another size as they are read.
/// `no_extension` says what a FIRST_OUT without an extension is saved as.
std::string sequence_io_help(const std::string& no_extension = "the input's format");

/// -o OUT of a command that makes one file from options alone, checked for the output
/// rules (output_files.h) before any work; throws UsageError when -o is missing or
/// positional arguments are given.
std::filesystem::path output_option(const Args& args);


/// A side length given as `text`: a whole number of pixels from 1 to 1000000. Throws
/// UsageError starting with `what` ("Option --width must be …").
int pixel_side(const std::string& text, const std::string& what);

/// "--name WxH": two sides in pixels ("1200x800"); empty when the option is absent.
/// Throws UsageError naming the option.
std::optional<std::pair<int, int>> size_option(const Args& args, const std::string& name);

/// "--name a,b,c,…": exactly `count` numbers separated by commas. Throws UsageError.
std::vector<double> number_list(const Args& args, const std::string& name, std::size_t count);

}  // namespace cli
