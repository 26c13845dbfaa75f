// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch resize: resizes one image file with a resampling filter and writes it with
// the input's resolution. A wrong command line names the option and the cause, then the usage.
#include <filesystem>
#include <string>
#include <tuple>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "imaging/resample/resample.h"

namespace {

constexpr const char* usage = "resize (--size WxH | --width W) --filter 0..5 IN OUT";

/// --filter 0..5, which this command requires.
imaging::Filter required_filter(const cli::Args& args) {
  if (!args.has("filter")) throw cli::UsageError("Option --filter is required");
  return cli::filter_option(args);
}

int run_resize(const cli::Args& args) {
  args.allow_only({"size", "width", "filter"});
  if (args.has("size") == args.has("width"))
    throw cli::UsageError("Give either --size WxH or --width W");
  if (args.positional().size() != 2)
    throw cli::UsageError("Give the input and the output file");
  const imaging::Filter filter = required_filter(args);

  int width = 0, height = 0;  // height 0: keep the input's
  if (const auto size = cli::size_option(args, "size"))
    std::tie(width, height) = *size;
  else
    width = cli::pixel_side(args.text("width"), "Option --width");

  const std::filesystem::path in = args.positional()[0], out = args.positional()[1];
  cli::check_output_file(out);
  cli::refuse_inputs_as_outputs({out}, {in});
  // The output keeps the input's resolution, so the output's format must hold it.
  imaging::check_file_resolution(out, imaging::read_image_info(in).resolution);
  imaging::ImageFile file = imaging::read_image(in);
  const imaging::Image resized =
      imaging::resize(file.image, width, height ? height : file.image.height(), filter);
  cli::write_output_image(out, resized, file.resolution, {.profile = file.profile});
  return 0;
}

std::string help() {
  return "  --size WxH  the new width and height in pixels, 1 to 1000000 each\n"
         "  --width W  the new width in pixels (1 to 1000000), the height kept\n"
         "  --filter  0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, 4 box, 5 Hamming [required]\n"
         "  IN OUT  the image to read and the image to write (.png, .jpg, .tif or .gif); the resolution is kept\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"resize", usage, run_resize, help});
