// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch interlace: the interlace tool without a window. The job is checked from the
// files' headers before any pixel is decoded (sizes, colour profiles, the format's limits,
// the room on the disk); then the views are decoded in parallel and each is reduced to one
// column per lens as soon as it is read, so only the views being decoded are ever held at
// full size. A TIFF or PNG print is made band by band straight into its file, so only the
// reduced views and a band are held. The print is written with its two densities, its lens
// grid and the views' colour profile; a failure or Ctrl-C leaves no output file
// (korvane_batch.cpp). Standard output gets one line of figures (--dry-run: the job's
// summary instead), standard error one line per failure and nothing else.
#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/profile_option.h"
#include "cli/terminal_progress.h"
#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "imaging/io/row_sink.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/interlace/print_bands.h"
#include "lenticular/interlace/print_job.h"
#include "lenticular/numbers.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/sequence/sequence_profile.h"
#include "lenticular/units.h"

namespace {

namespace fs = std::filesystem;
using lenticular::InterlacePrintSettings;

const std::vector<std::string> known_options{
    "hppi",  "lpi",   "pictw",  "picth",  "marginh", "direction", "tpos",    "filter",        "orientation", "bleed",
    "marks", "copies", "gutter", "sheet", "o",       "settings",  "stream",  "dry-run",       "save-settings", "profile"};

/// The Interlace form's groups and fields as this command names them; the fitting comes only
/// from a settings file, and the copies, the sheet and the marks have options of their own
/// (--copies CxR, --sheet WxH, --marks).
const cli::OptionNames option_names{{"Sequence direction", "direction"},
                                    {"Alignment pattern position", "tpos"},
                                    {"Fitting", ""},
                                    {"Lens orientation", "orientation"},
                                    {"Crop marks and slug", ""},
                                    {"copiesw", ""},
                                    {"copiesh", ""},
                                    {"sheetw", ""},
                                    {"sheeth", ""}};

/// "--name AxB": two numbers (whole numbers when `whole`); empty when the option is absent.
/// Their range is the layout's to check.
std::optional<std::pair<double, double>> pair_option(const cli::Args& args, const std::string& name,
                                                     const std::string& form, bool whole) {
  if (!args.has(name)) return std::nullopt;
  const std::string text = args.text(name);
  const auto x = text.find_first_of("xX");
  const auto read = [&](std::string_view part) -> std::optional<double> {
    if (!whole) return lenticular::parse_decimal(part);
    const auto n = lenticular::parse_whole(part);
    if (!n || *n < 0 || *n > 1'000'000'000) return std::nullopt;
    return static_cast<double>(*n);
  };
  const auto a = x == std::string::npos ? std::nullopt : read(std::string_view(text).substr(0, x));
  const auto b = x == std::string::npos ? std::nullopt : read(std::string_view(text).substr(x + 1));
  if (!a || !b) throw cli::UsageError("Option --" + name + " must be " + form + ", not \"" + text + "\"");
  return std::pair{*a, *b};
}

/// The layout's options that stand for two fields or a choice: they win over a settings file.
void apply_layout_options(const cli::Args& args, InterlacePrintSettings& s) {
  if (args.has("marks")) s.layout.marks = true;
  if (const auto copies = pair_option(args, "copies", "CxR, such as 4x3", true)) {
    s.layout.copies_across = static_cast<int>(copies->first);
    s.layout.copies_down = static_cast<int>(copies->second);
  }
  if (const auto sheet = pair_option(args, "sheet", "WxH in mm, such as 330x480", false)) {
    s.layout.sheet_width = sheet->first;
    s.layout.sheet_height = sheet->second;
  }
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
  return std::to_string(info.width) + " x " + std::to_string(info.height) + " " +
         imaging::mode_name(info.mode);
}

/// Reads every header. An explicit list must agree in size and mode (a sequence named by
/// its first view takes odd-sized views as the import does); every view must carry the
/// first one's colour profile, which the print then carries.
struct ViewHeaders {
  imaging::ImageInfo first;
  lenticular::SequenceProfile profile;
};
ViewHeaders read_headers(const std::vector<fs::path>& views, bool same_shape) {
  ViewHeaders headers;
  std::vector<std::optional<imaging::IccProfile>> profiles;
  for (std::size_t i = 0; i < views.size(); ++i) {
    imaging::ImageInfo info = imaging::read_image_info(views[i]);
    if (i == 0) headers.first = info;
    if (same_shape && (info.width != headers.first.width || info.height != headers.first.height ||
                       info.mode != headers.first.mode))
      throw std::runtime_error(views[i].filename().string() + " is " + shape_text(info) + " but " +
                               views.front().filename().string() + " is " + shape_text(headers.first) +
                               ": all views must have one size and mode");
    profiles.push_back(std::move(info.profile));
  }
  headers.profile = lenticular::sequence_profile(profiles, views);
  lenticular::require_one_profile(headers.profile);
  return headers;
}

std::string rounded(double x, int decimals) {
  return lenticular::format_decimal(lenticular::round_half_even(x, decimals));
}

/// One line with the figures a printer checks a print by.
std::string figures_line(const lenticular::PrintFigures& print) {
  const double width_mm = print.width / print.resolution.x_dpi * lenticular::mm_per_inch;
  const double height_mm = print.height / print.resolution.y_dpi * lenticular::mm_per_inch;
  return "cpw " + std::to_string(print.cpw) + ", cs " + std::to_string(print.cell_pixels) + " -> " +
         rounded(print.cs, 4) + ", frame cells " + std::to_string(print.frame_ncells) + ", nsteps " +
         std::to_string(print.nsteps) + ", canvas " + std::to_string(print.canvas_width) + " x " +
         std::to_string(print.canvas_height) + ", print " + std::to_string(print.width) + " x " +
         std::to_string(print.height) + " pixels (" + rounded(width_mm, 2) + " x " + rounded(height_mm, 2) +
         " mm) at " + rounded(print.resolution.x_dpi, 4) + " x " + rounded(print.resolution.y_dpi, 4) +
         " pixels/inch, lpi " + rounded(print.lpi, 4) + ", " + lenticular::trim_boxes_text(print);
}

/// The local date, as the slug names it: "2025-03-14".
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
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

/// What the job will take, for --dry-run: the print, its file, the memory and the path.
void print_dry_run(const lenticular::PrintFigures& figures, lenticular::PrintPath path, const fs::path& out,
                   std::uint64_t file_bytes, std::optional<std::uint64_t> free, std::uint64_t memory,
                   int band_rows, const std::string& sheet) {
  std::cout << "Print: " << lenticular::print_size_text(figures) << "\n";
  std::string trim = lenticular::trim_boxes_text(figures);
  trim[0] = 'T';
  std::cout << trim << "\n";
  std::cout << "Lens grid: " << lenticular::lens_grid_text(figures.grid) << "\n";
  if (!sheet.empty()) std::cout << "Sheet: " << sheet << "\n";
  std::cout << "File: " << out.string() << ", about " << imaging::byte_size_text(file_bytes);
  if (free) std::cout << " (" << imaging::byte_size_text(*free) << " free)";
  std::cout << "\n";
  std::cout << "Memory: about " << imaging::byte_size_text(memory) << "\n";
  if (path == lenticular::PrintPath::Banded)
    std::cout << "Path: band by band into the file, " << band_rows << " rows a band\n";
  else
    std::cout << "Path: in memory\n";
  std::cout << "Figures: " << figures_line(figures) << "\n";
}

std::uint64_t image_bytes(long long width, long long height, imaging::Mode mode) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
         static_cast<std::uint64_t>(imaging::bands(mode));
}

int run_interlace(const cli::Args& args) {
  args.allow_only(known_options);
  // A settings file saved from the Interlace form (either length unit, whatever label its
  // lens field had) gives the job; options win over it. Both are checked as the form
  // checks what is typed.
  const lenticular::Settings converted =
      cli::form_settings(lenticular::interlace_table("", false), args, option_names);
  InterlacePrintSettings settings = lenticular::interlace_print_settings(
      converted, args.has("filter") ? cli::filter_option(args) : InterlacePrintSettings{}.filter);
  const std::string fitting = converted.text("Fitting");
  apply_layout_options(args, settings);
  const std::vector<fs::path> views = view_paths(args);
  const fs::path out = output_path(args);
  std::vector<fs::path> inputs = views;
  if (args.has("settings")) inputs.push_back(args.text("settings"));
  cli::refuse_inputs_as_outputs({out}, inputs);
  if (views.size() < 2)
    throw std::runtime_error("A print needs at least two views, not " + std::to_string(views.size()));
  if (args.has("stream") && !imaging::is_streamable(out))
    throw cli::UsageError("--stream writes .tif or .png files, not " + out.filename().string());

  // Everything that can be refused is refused before the first view is decoded: sizes,
  // colour profiles, the format's limits, the room on the disk.
  const bool expanded = args.positional().size() == 1;
  const ViewHeaders headers = read_headers(views, !expanded);
  const imaging::ImageInfo& first = headers.first;
  if (args.has("settings") && !args.has("pictw") && !args.has("picth"))
    fit_to_views(settings, fitting, views.front(), first);
  const int nim = static_cast<int>(views.size());
  const lenticular::PrintPlan plan =
      lenticular::plan_print(settings, nim, first.width, first.height, lenticular::PrintPath::Banded);
  const lenticular::PrintFigures& figures = plan.figures;
  // A sheet named for the printer's paper must hold the print.
  std::string sheet;
  if (const auto fit = lenticular::sheet_fit(settings, nim, first.width, first.height)) {
    sheet = lenticular::sheet_fit_text(*fit, settings.layout);
    if (!fit->fits) {
      sheet[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sheet[0])));
      throw std::runtime_error(sheet);
    }
  }
  // A TIFF or PNG print is always made band by band into its file: the bytes are the same
  // as from the whole print in memory, at the same speed, without the canvas and the print
  // held whole. JPEG and GIF files are written whole: such a print stays in memory, within
  // its limit.
  const lenticular::PrintPath path =
      imaging::is_streamable(out) ? lenticular::PrintPath::Banded : lenticular::PrintPath::InMemory;
  imaging::check_file_dimensions(out, figures.width, figures.height);
  imaging::check_file_resolution(out, figures.resolution);
  if (path == lenticular::PrintPath::InMemory) lenticular::plan_print(settings, nim, first.width, first.height);
  const std::uint64_t file_bytes =
      imaging::file_size_estimate(out, figures.width, figures.height, first.mode);
  const auto free = imaging::free_disk_bytes(out);
  if (free) {
    if (const std::string problem = imaging::disk_room_problem(out, file_bytes, *free); !problem.empty())
      throw std::runtime_error(problem);
  }

  // Views are reduced to one column per lens as they are read; band by band under
  // vertical lenses, full-size views are kept instead when they are the smaller.
  const bool keep_full = path == lenticular::PrintPath::Banded &&
                         settings.layout.orientation == lenticular::LensOrientation::Vertical &&
                         first.width < figures.lens_view_width;
  const std::uint64_t views_bytes =
      keep_full ? image_bytes(static_cast<long long>(first.width) * nim, first.height, first.mode)
                : image_bytes(static_cast<long long>(figures.lens_view_width) * nim, figures.lens_view_height,
                              first.mode);
  const std::uint64_t decoding = image_bytes(first.width, first.height, first.mode) *
                                 static_cast<std::uint64_t>(imaging::thread_count());
  const std::uint64_t working =
      path == lenticular::PrintPath::Banded
          ? lenticular::banded_bytes(figures, nim, keep_full ? first.width : 0, first.mode)
          : lenticular::in_memory_bytes(figures, nim, first.mode);
  if (args.has("dry-run")) {
    print_dry_run(figures, path, out, file_bytes, free, views_bytes + decoding + working,
                  lenticular::default_band_rows(figures, first.mode), sheet);
    return 0;
  }

  // The print records its lens grid; with marks, its slug names the file and the day.
  const imaging::WriteOptions options{
      .profile = headers.profile.profile,
      .text = {{lenticular::lens_grid_key, lenticular::lens_grid_text(figures.grid)}}};
  const lenticular::SlugLabels labels{out.filename().string(), today()};
  const std::string sheet_note = sheet.empty() ? "" : ", " + sheet;
  const auto read_view = [&](int i) {
    imaging::Image view = imaging::read_image(views[static_cast<std::size_t>(i)]).image;
    if (view.mode() != first.mode) view = imaging::convert(view, first.mode);
    if (view.width() != first.width || view.height() != first.height)
      view = imaging::resize(view, first.width, first.height, settings.filter);
    return view;
  };
  // Progress shows on a terminal while the views are read and the print is made.
  cli::TerminalProgress progress(args);
  if (path == lenticular::PrintPath::InMemory) {
    imaging::Sequence lens = lenticular::lens_views(nim, read_view, settings, progress);
    const lenticular::InterlacedPrint print =
        lenticular::interlace_lens_views(std::move(lens), settings, progress, labels);
    progress.end_line();
    cli::write_output_image(out, print.image, print.resolution, options);
    std::cout << figures_line(print) << sheet_note << "\n";
    return 0;
  }
  imaging::Sequence held;
  if (keep_full) {
    held.resize(views.size());
    imaging::parallel_for(0, nim, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
      for (auto i = b; i < e; ++i) held[static_cast<std::size_t>(i)] = read_view(static_cast<int>(i));
    });
  } else {
    held = lenticular::lens_views(nim, read_view, settings, progress);
  }
  cli::make_output_folder(out);
  const auto sink =
      imaging::open_row_sink(out, figures.width, figures.height, first.mode, figures.resolution, options);
  const lenticular::PrintFigures made = lenticular::interlace_in_bands(held, settings, *sink, progress, 0, {}, labels);
  progress.end_line();
  std::cout << figures_line(made) << sheet_note << "\n";
  return 0;
}

std::string help() {
  return std::string(
             "  --hppi  Horizontal printing density (pixels/inch), at least 100 [required]\n"
             "  --lpi  Measured pitch (1/inch), at least 1 [required]\n"
             "  --pictw  Picture width (mm), at least 10 [required]\n"
             "  --picth  Picture height (mm), at least 10; the vertical density follows from it [required]\n"
             "  --marginh  Margin height (mm), at least 0 [5]\n"
             "  --direction  Sequence direction: LR (left to right: the views are reversed), RL [LR]\n"
             "  --tpos  Alignment pattern position: ext (external), int (internal), ec (edge-centered) "
             "[ext]\n"
             "  --orientation  Lens orientation: vertical (3D), horizontal (flips, animations: the lenses run "
             "left to right) [vertical]\n"
             "  --bleed  Bleed (mm): the views cover the picture and this much more on every side; the picture "
             "is the trim box [0]\n"
             "  --marks  put the print in a white border of 10 mm with crop marks on the trim boxes and a slug "
             "line naming the file, pitch, densities, views, direction, orientation and date\n"
             "  --copies  Copies across x down on one sheet, on one lens grid, such as 4x3 [1x1]\n"
             "  --gutter  Gutter between copies (mm), rounded up to whole lenses across them [0]\n"
             "  --sheet  Sheet WxH (mm), such as 330x480: check that the print fits the printer's paper and "
             "say how many copies would fit\n"
             "  --settings FILE  a settings file saved by the Interlace form (lengths in mm or inches); the "
             "picture is then fitted to the views, and options given with it win\n") +
         cli::save_settings_help + cli::profile_option_help + cli::filter_option_help + cli::output_option_help +
         "  --stream  make the print band by band straight into its .tif or .png file (the way such a "
         "print is always made; kept for scripts that give it)\n"
         "  --dry-run  state the print's size, its densities, its trim boxes and lens grid, the file size, "
         "the memory the job takes and the way it is made, without making it\n"
         "  VIEW...  the views in stored order, of one size and mode; or FIRST_VIEW, the first view of a "
         "numbered sequence\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"interlace",
                       "interlace --hppi H --lpi L --pictw MM --picth MM [--marginh 5] [--direction LR|RL] "
                       "[--tpos ext|int|ec] [--filter 0..5] [--orientation vertical|horizontal] [--bleed MM] "
                       "[--marks] [--copies CxR] [--gutter MM] [--sheet WxH] [--settings FILE] [--profile NAME] "
                       "[--stream] [--dry-run] -o OUT (VIEW... | FIRST_VIEW)",
                       run_interlace,
                       help,
                       {"stream", "dry-run", "marks"}});
