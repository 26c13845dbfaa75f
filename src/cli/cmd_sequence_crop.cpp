// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence crop: every view cut to one box. The box is given in thumbnail
// pixels with the viewer's scale (one number, or x,y for non-square pixels), or in image
// pixels without a scale; corners are rounded ties to even, and parts outside the views
// come out black.
#include <iostream>

#include "cli/command.h"
#include "cli/sequence_io.h"
#include "imaging/ops/ops.h"
#include "lenticular/imageedit/crop.h"

namespace {

lenticular::ThumbnailScale scale_option(const cli::Args& args) {
  if (!args.has("scale")) return {};
  const std::string text = args.text("scale");
  if (text.find(',') == std::string::npos) return lenticular::ThumbnailScale::uniform(*args.number("scale"));
  const auto xy = cli::number_list(args, "scale", 2);
  return {xy[0], xy[1]};
}

int run(const cli::Args& args) {
  args.allow_only({"box", "scale", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  if (!args.has("box")) throw cli::UsageError("Option --box is required");
  const auto box_numbers = cli::number_list(args, "box", 4);
  const lenticular::CropSettings settings{{box_numbers[0], box_numbers[1], box_numbers[2], box_numbers[3]},
                                          scale_option(args)};
  const imaging::Box box = lenticular::crop_box(settings);
  const cli::InputSequence input = cli::open_input_sequence(in);
  lenticular::check_crop_box(box, input.first.width, input.first.height);
  const auto files = cli::stream_output_sequence(
      out, input, cli::filter_option(args), lenticular::each_view_once(input.paths.size()),
      [&](std::size_t, const imaging::Image& view) { return imaging::crop(view, box); }, input.PAR);
  std::cout << "Cropped " << files.size() << " views at (" << box.left << ", " << box.top << ", " << box.right
            << ", " << box.bottom << "): " << box.width() << " × " << box.height() << " pixels\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --box LEFT,TOP,RIGHT,BOTTOM  the box to keep: in thumbnail pixels with --scale, else in image "
             "pixels; corners rounded ties to even [required]\n"
             "  --scale  the viewer's scale, image pixels per thumbnail pixel: S, or SX,SY for non-square pixels "
             "[none: the box is in image pixels]\n") +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence crop",
                       "sequence crop --box LEFT,TOP,RIGHT,BOTTOM [--scale S | --scale SX,SY] [--filter 0..5] "
                       "FIRST_VIEW FIRST_OUT",
                       run, help});
