// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch preview: the 1:1 extract that the right panel of Sequence > "Preview"
// shows for one view after a click, as a PNG file. The options are the Preview form's
// (lengths in mm; --settings opens a file the form saved); the picture they define is
// fitted to the views. The monitor has no window to come from, so its density is given
// (--monitor-ppmm, pixels per mm), and the thumbnails are fitted, as the viewer fits them,
// to the window the preview gets on a 1920 × 1080 screen unless --window says otherwise.
// The click (--at X,Y) is in thumbnail pixels.
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/sequence_io.h"
#include "imaging/io/codec.h"
#include "lenticular/display/preview.h"
#include "lenticular/numbers.h"

namespace {

constexpr const char* usage =
    "preview --pictw MM --picth MM --lpi L [--fitting fith|fitv|no_fit] --monitor-ppmm D [--window WxH] "
    "--at X,Y [--view K] [--filter 0..5] [--settings FILE] [--profile NAME] FIRST_VIEW -o OUT.png";

std::string decimal(double x, int digits = 2) {
  return lenticular::format_decimal(lenticular::round_half_even(x, digits));
}

/// The thumbnail window: --window, or the preview's room on a 1920 × 1080 screen.
lenticular::ViewerRoom thumbnail_window(const cli::Args& args) {
  if (const auto size = cli::size_option(args, "window")) return {size->first, size->second};
  return lenticular::preview_room(lenticular::reference_area_width, lenticular::reference_area_height);
}

int run(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::preview_table("", false);
  cli::allow_form_options(args, table, {"monitor-ppmm", "window", "at", "view", "filter", "o"});
  if (args.positional().size() != 1 || !args.has("o"))
    throw cli::UsageError("Give the first view of the sequence and the output file with -o");
  const std::filesystem::path out = args.text("o");
  if (!imaging::is_supported_extension(out))
    throw cli::UsageError("Cannot write " + out.string() + ": use a .png, .jpg, .tif or .gif file name");
  cli::check_output_file(out);
  const lenticular::PreviewSettings settings = lenticular::preview_settings(cli::form_settings(table, args));
  const double density = args.required_number("monitor-ppmm");
  if (!(density > 0)) throw cli::UsageError("Option --monitor-ppmm must be above 0");
  if (!args.has("at")) throw cli::UsageError("Option --at X,Y is required");
  const std::vector<double> at = cli::number_list(args, "at", 2);
  const lenticular::ViewerRoom window = thumbnail_window(args);
  const imaging::Filter filter = cli::filter_option(args);

  // Only view K is shown: the others are not read.
  const cli::InputSequence input = cli::open_input_sequence(args.positional()[0]);
  cli::refuse_inputs_as_outputs({out}, cli::job_inputs(input, args));
  const long long view = args.whole("view").value_or(1);
  if (view < 1 || view > static_cast<long long>(input.paths.size()))
    throw cli::UsageError("Option --view must be 1 to " + std::to_string(input.paths.size()));
  const int width = input.first.width, height = input.first.height;
  lenticular::Picture picture;
  picture.PAR = input.PAR;
  picture = lenticular::define_picture_no_ui(picture, settings.pictw, settings.picth, settings.lpi, settings.fitting,
                                             width, height);

  const long long columns = lenticular::preview_lens_columns(*picture.width, settings.lpi);
  const imaging::Image shown =
      lenticular::read_sequence_view(input.paths[static_cast<std::size_t>(view - 1)], input.first, filter);
  imaging::Image reduced;
  if (lenticular::reduced_by_lens(width, columns)) reduced = lenticular::preview_lens_view(shown, columns, filter);
  const imaging::Image& lens = reduced.empty() ? shown : reduced;
  const double PAR = picture.PAR.value;
  const lenticular::ThumbnailGeometry thumbnails =
      lenticular::thumbnail_geometry(width, height, window.width, window.height, PAR);
  const lenticular::PreviewGeometry geometry =
      lenticular::preview_geometry(thumbnails.width, thumbnails.height, *picture.width, density);
  const lenticular::PreviewMapping mapping =
      lenticular::preview_mapping(thumbnails, PAR, width, height, lens.width(), lens.height());
  const lenticular::PreviewClick click = lenticular::preview_click(geometry, mapping, at[0], at[1]);
  cli::write_output_image(out, lenticular::preview_extract(lens, click, geometry), std::nullopt);

  const imaging::Box& box = click.crop_box;
  std::cout << "Picture " << decimal(*picture.width) << " × " << decimal(*picture.height) << " mm, " << columns
            << " lens columns\n"
            << "Thumbnails " << thumbnails.width << " × " << thumbnails.height << ", panel "
            << decimal(geometry.rectangle_width_mm) << " × " << decimal(geometry.rectangle_height_mm)
            << " mm showing " << decimal(geometry.rectangle_width) << " × " << decimal(geometry.rectangle_height)
            << " thumbnail pixels (scale factor " << decimal(geometry.scale_factor, 4) << ")\n"
            << "View " << view << ": lens pixels (" << box.left << ", " << box.top << ", " << box.right << ", "
            << box.bottom << ") enlarged to " << geometry.extract_width << " × " << geometry.extract_height << "\n";
  return 0;
}

std::string help() {
  const lenticular::ViewerRoom room =
      lenticular::preview_room(lenticular::reference_area_width, lenticular::reference_area_height);
  return cli::form_options_help(lenticular::preview_table("", false)) +
         "  --monitor-ppmm  the monitor's density, pixels per mm, above 0 [required]\n"
         "  --window WxH  the window the thumbnails are fitted to, in pixels [" + std::to_string(room.width) + "x" +
         std::to_string(room.height) + ", the preview's room on a 1920 x 1080 screen]\n"
         "  --at X,Y  the clicked point in thumbnail pixels [required]\n"
         "  --view K  the view shown, 1 to the number of views [1]\n" +
         cli::filter_option_help +
         "  FIRST_VIEW  the first view of a numbered sequence (view001.png); the views up to the first gap are "
         "read, with the folder's PAR.txt\n"
         "  -o OUT.png  the extract to write, at the monitor's scale: .png, .jpg, .tif or .gif (its folder is "
         "created when missing)\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"preview", usage, run, help});
