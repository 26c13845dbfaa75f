// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch interlace: the interlace tool without a window. The job is checked from the
// files' headers before any pixel is decoded; then the views are decoded in parallel and each
// is reduced to one column per lens as soon as it is read, so only the views being decoded
// are ever held at full size. The print is written with its two densities; a failure
// leaves no output file. Standard output gets one line of figures, standard error one line
// per failure and nothing else.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/numbers.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/units.h"

namespace {

namespace fs = std::filesystem;
using lenticular::InterlacePrintSettings;

const std::vector<std::string> known_options{"hppi",      "lpi", "pictw",  "picth", "marginh", "direction",
                                             "tpos",      "filter", "o", "settings"};

/// A length or density: from the option, else from `base` (a settings file); required.
double required(const cli::Args& args, const std::string& name, double base) {
  const double value = args.number(name).value_or(base);
  if (value == 0 && !args.has(name)) throw cli::UsageError("Option --" + name + " is required");
  return value;
}

/// The settings given on the command line, over `base` (the defaults, or the values of a
/// settings file).
InterlacePrintSettings settings_from_args(const cli::Args& args, InterlacePrintSettings base = {}) {
  InterlacePrintSettings s = base;
  s.hppi = required(args, "hppi", base.hppi);
  s.lpi = required(args, "lpi", base.lpi);
  s.pictw = required(args, "pictw", base.pictw);
  s.picth = required(args, "picth", base.picth);
  s.marginh = args.number("marginh").value_or(s.marginh);
  if (args.has("direction")) {
    const auto direction = lenticular::direction_from_text(args.text("direction"));
    if (!direction) throw cli::UsageError("Option --direction must be LR or RL, not \"" + args.text("direction") + "\"");
    s.direction = *direction;
  }
  if (args.has("tpos")) {
    const std::string tpos = args.text("tpos");
    if (tpos != "ext" && tpos != "int" && tpos != "ec")
      throw cli::UsageError("Option --tpos must be ext, int or ec, not \"" + tpos + "\"");
    s.tpos = lenticular::target_position_from_text(tpos);
  }
  if (args.has("filter")) s.filter = cli::filter_option(args);
  return s;
}

/// The view files in stored order. A single file is the first view of a numbered
/// sequence, expanded as the import does (view001.png, view002.png, … up to the first gap).
std::vector<fs::path> view_paths(const cli::Args& args) {
  std::vector<fs::path> views(args.positional().begin(), args.positional().end());
  if (views.empty()) throw cli::UsageError("No views given");
  if (views.size() == 1) {
    if (const std::string cause = lenticular::missing_file_cause(views.front()); !cause.empty())
      throw std::runtime_error("Cannot read " + views.front().string() + ": " + cause);
    const lenticular::SequenceLocation location = lenticular::locate_sequence(views.front());
    // The folder's markers are checked as an import checks them: a "PAR.txt" that gives no
    // pixel aspect is refused here as by every sequence command, used or not.
    lenticular::read_markers(location.folder);
    views = lenticular::sequence_paths(location);
  }
  return views;
}

fs::path output_path(const cli::Args& args) {
  if (!args.has("o")) throw cli::UsageError("Option -o (the output file) is required");
  const fs::path out = args.text("o");
  if (!imaging::is_supported_extension(out))
    throw cli::UsageError("Cannot write " + out.string() + ": use a .png, .jpg, .tif or .gif file name");
  cli::check_output_file(out);
  return out;
}

std::string shape_text(const imaging::ImageInfo& info) {
  return std::to_string(info.width) + " x " + std::to_string(info.height) + " " + imaging::mode_name(info.mode);
}

/// Reads every header and checks that all views have the first one's size and mode.
imaging::ImageInfo check_views(const std::vector<fs::path>& views) {
  const imaging::ImageInfo first = imaging::read_image_info(views.front());
  for (std::size_t i = 1; i < views.size(); ++i) {
    const imaging::ImageInfo info = imaging::read_image_info(views[i]);
    if (info.width != first.width || info.height != first.height || info.mode != first.mode)
      throw std::runtime_error(views[i].filename().string() + " is " + shape_text(info) + " but " +
                               views.front().filename().string() + " is " + shape_text(first) +
                               ": all views must have one size and mode");
  }
  return first;
}

std::string rounded(double x, int decimals) {
  return lenticular::format_decimal(lenticular::round_half_even(x, decimals));
}

/// One line with the figures a printer checks a print by.
std::string figures_line(const lenticular::InterlacedPrint& print) {
  const double width_mm = print.image.width() / print.resolution.x_dpi * lenticular::mm_per_inch;
  const double height_mm = print.image.height() / print.resolution.y_dpi * lenticular::mm_per_inch;
  return "cpw " + std::to_string(print.cpw) + ", cs " + std::to_string(print.cell_pixels) + " -> " +
         rounded(print.cs, 4) + ", frame cells " + std::to_string(print.frame_ncells) + ", nsteps " +
         std::to_string(print.nsteps) + ", canvas " + std::to_string(print.canvas_width) + " x " +
         std::to_string(print.canvas_height) + ", print " + std::to_string(print.image.width()) + " x " +
         std::to_string(print.image.height()) + " pixels (" + rounded(width_mm, 2) + " x " + rounded(height_mm, 2) +
         " mm), lpi " + rounded(print.lpi, 4) + ", vppi " + rounded(print.vppi, 4);
}

/// The picture of a settings file fitted to the views as the window fits it before
/// interlacing: the file's fitting rule, the first view's shape and the sequence's pixel
/// aspect (from "PAR.txt" or the first view's resolution).
void fit_to_views(InterlacePrintSettings& settings, const std::string& fitting, const fs::path& first_view,
                  const imaging::ImageInfo& info) {
  lenticular::Picture picture;
  picture.width = settings.pictw;
  picture.height = settings.picth;
  picture.fitting = fitting;
  const fs::path folder = first_view.parent_path().empty() ? fs::path(".") : first_view.parent_path();
  picture.PAR = lenticular::import_pixel_aspect(lenticular::read_markers(folder), info.resolution, {});
  lenticular::fit_picture(picture, info.width, info.height);
  settings.pictw = *picture.width;
  settings.picth = *picture.height;
}

int run_interlace(const cli::Args& args) {
  args.allow_only(known_options);
  // A settings file saved from the Interlace form (either length unit) gives the job;
  // options override it.
  InterlacePrintSettings base;
  std::string fitting;
  if (args.has("settings")) {
    const lenticular::Settings converted =
        lenticular::read_converted_settings(lenticular::interlace_table("", false), args.text("settings"));
    base = lenticular::interlace_print_settings(converted, base.filter);
    fitting = converted.text("Fitting");
  }
  InterlacePrintSettings settings = settings_from_args(args, base);
  const std::vector<fs::path> views = view_paths(args);
  const fs::path out = output_path(args);
  std::vector<fs::path> inputs = views;
  if (args.has("settings")) inputs.push_back(args.text("settings"));
  cli::refuse_inputs_as_outputs({out}, inputs);
  if (views.size() < 2) throw std::runtime_error("A print needs at least two views, not " + std::to_string(views.size()));

  // Everything that can be refused is refused before the first view is decoded. A sequence
  // named by its first view takes odd-sized views as the import does (resized to the first);
  // an explicit list must agree in size and mode.
  const bool expanded = args.positional().size() == 1;
  const imaging::ImageInfo first = expanded ? imaging::read_image_info(views.front()) : check_views(views);
  if (args.has("settings") && !args.has("pictw") && !args.has("picth"))
    fit_to_views(settings, fitting, views.front(), first);
  lenticular::plan_print(settings, static_cast<int>(views.size()), first.height);

  // Progress shows on a terminal while the views are read and the print is made.
  const lenticular::InterlacedPrint print = [&] {
    cli::TerminalProgress progress(args);
    imaging::Sequence lens = lenticular::lens_views(
        static_cast<int>(views.size()),
        [&](int i) {
          imaging::Image view = imaging::read_image(views[static_cast<std::size_t>(i)]).image;
          if (view.mode() != first.mode) view = imaging::convert(view, first.mode);
          if (view.width() != first.width || view.height() != first.height)
            view = imaging::resize(view, first.width, first.height, settings.filter);
          return view;
        },
        settings, progress);
    return lenticular::interlace_lens_views(std::move(lens), settings, progress);
  }();
  cli::write_output_image(out, print.image, print.resolution);
  std::cout << figures_line(print) << "\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --hppi  Horizontal printing density (pixels/inch), at least 100 [required]\n"
             "  --lpi  Measured pitch (1/inch), at least 1 [required]\n"
             "  --pictw  Picture width (mm) [required]\n"
             "  --picth  Picture height (mm); the vertical density follows from it [required]\n"
             "  --marginh  Margin height (mm) [5]\n"
             "  --direction  Sequence direction: LR (left to right: the views are reversed), RL [LR]\n"
             "  --tpos  Alignment pattern position: ext (external), int (internal), ec (edge-centered) [ext]\n"
             "  --settings FILE  a settings file saved by the Interlace form (lengths in mm or inches); the "
             "picture is then fitted to the views, and options given with it win\n") +
         cli::filter_option_help + cli::output_option_help +
         "  VIEW...  the views in stored order, of one size and mode; or FIRST_VIEW, the first view of a "
         "numbered sequence\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"interlace",
                       "interlace --hppi H --lpi L --pictw MM --picth MM [--marginh 5] [--direction LR|RL] "
                       "[--tpos ext|int|ec] [--filter 0..5] [--settings FILE] -o OUT (VIEW... | FIRST_VIEW)",
                       run_interlace, help});
