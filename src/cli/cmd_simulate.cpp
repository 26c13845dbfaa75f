// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch simulate: a print file seen through a lens from a viewing distance, as the
// window's Lens simulation shows it: one picture (PNG, TIFF or JPEG) for one eye, or with
// --frames an animated GIF of the eye walking past the print, forth and back. The print is
// read band by band, so a print of any size is simulated in the memory of a band and the
// pictures.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/display/lens_simulation.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "imaging/io/codec.h"

namespace {

// Turns one print file into either a single still or a GIF walk, depending on whether --frames and
// --span are given. `run` first settles which kind is wanted and refuses option mixes and output
// names that do not fit it, before the print is read. Inside the try block the print's description
// and the settings feed the lens reading, the simulation and the lens layout, with one picture per
// entry in `eyes`. The lens density derived from that layout then shapes the GIF's pixels or is
// stored as the still's resolution. A refused setting on that path leaves as a usage error worded
// with option names.
constexpr const char* usage =
    "simulate PRINT -o OUT.png --angle A --distance D [--lens-lpi L] [--eye E] [--phase P] [--aperture PX] "
    "[--frames N --span S [--period S]]";

// Maps a setting key to the option that sets it, for `named` in the catch below. Only lens_lpi is
// spelled differently on the command line; a key such as frames just gains its two hyphens.
std::string option_of(const std::string& key) {
  if (key == "lens_lpi") return "--lens-lpi";
  return "--" + key;
}

// Lower case makes WALK.GIF count as .gif. The lambda takes unsigned char because tolower is
// undefined for negative char values.
std::string lower_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension;
}

int run(const cli::Args& args) {
  args.allow_only({"o", "lens-lpi", "angle", "distance", "eye", "phase", "aperture", "frames", "span", "period"});
  if (args.positional().size() != 1 || !args.has("o"))
    throw cli::UsageError("Give the print file and the output file with -o");
  const std::filesystem::path print_file = args.positional()[0];
  const std::filesystem::path out = args.text("o");
  // Either option alone marks a walk, so a lone --frames or --span is refused next instead of
  // being ignored.
  const bool walk = args.has("frames") || args.has("span");
  if (walk && !(args.has("frames") && args.has("span")))
    throw cli::UsageError("A walk needs both --frames and --span");
  if (!walk && args.has("period")) throw cli::UsageError("--period sets the time of a walk: give --frames and --span");
  // Both mismatches are caught by one comparison: a walk to out.png and a single picture to
  // out.gif.
  if (walk != (lower_extension(out) == ".gif"))
    throw cli::UsageError("Cannot write " + out.string() +
                          (walk ? ": a walk is written as a .gif file" : ": one picture is written as .png, .tif or .jpg; a walk (--frames, --span) as .gif"));
  cli::check_output_file(out);
  cli::refuse_inputs_as_outputs({out}, {print_file});

  lenticular::LensSimulationSettings settings;
  // Stays an empty optional when the option is absent, unlike eye, phase and aperture, which get a
  // number here.
  settings.lens_lpi = args.number("lens-lpi");
  settings.angle = args.required_number("angle");
  settings.distance = args.required_number("distance");
  settings.eye = args.number("eye").value_or(0);
  settings.phase = args.number("phase").value_or(0);
  settings.aperture = args.number("aperture").value_or(1);
  const double period = args.number("period").value_or(1);
  try {
    const lenticular::SimulatedPrint print = lenticular::read_simulated_print(print_file);
    std::vector<double> eyes{settings.eye};
    if (walk) {
      const long long frames = args.whole("frames").value_or(0);
      // The range is tested on the long long, so the cast to int below cannot lose anything.
      if (frames < 2 || frames > 1000) throw lenticular::SettingError("{frames} must be 2 to 1000");
      // Written as a negated >= so that NaN is refused too; period < 0.1 would let it pass.
      if (!(period >= 0.1)) throw lenticular::SettingError("{period} must be at least 0.1 seconds");
      eyes = lenticular::walk_positions(static_cast<int>(frames), args.required_number("span"));
      // Moves the whole walk by --eye. settings.eye itself keeps the --eye value, so the reading
      // taken below is for that position, not for a frame.
      for (double& eye : eyes) eye += settings.eye;
    }
    const lenticular::LensReading reading = lenticular::lens_reading(print, settings);
    cli::TerminalProgress progress(args);
    std::vector<imaging::Image> pictures = lenticular::simulate_print_file(print_file, print, settings, eyes, progress);
    // Comes after the simulation, so a refused setting or a failed read makes no folder.
    cli::make_output_folder(out);
    const lenticular::LensLayout layout = lenticular::lens_layout(print, settings);
    // Print pixels per inch divided by print pixels per lens gives lenses per inch: 720 / 18 = 40.
    const double lens_lpi = print.density / layout.pitch;
    if (walk) {
      // Each picture pixel is a lens wide and a print pixel long: the GIF keeps that shape.
      lenticular::GifSettings gif;
      gif.width = pictures.front().width();
      gif.period = period;
      // Pixel width over height. With 40 lenses and 720 print pixels per inch it is 720 / 40 = 18,
      // or 40 / 720 when the print is horizontal.
      const double PAR = print.horizontal ? lens_lpi / print.length_density : print.length_density / lens_lpi;
      const lenticular::GifAnimation animation = lenticular::make_gif_animation(pictures, gif, PAR, progress);
      lenticular::write_gif_animation(out, animation, gif.loops);
      std::cout << animation.order.size() << " frames of " << animation.size.width << " x " << animation.size.height
                << ", the eye from " << lenticular::format_decimal(eyes.front()) << " to "
                << lenticular::format_decimal(eyes.back()) << " mm and back\n";
    } else {
      const imaging::Resolution resolution = print.horizontal ? imaging::Resolution{print.length_density, lens_lpi}
                                                              : imaging::Resolution{lens_lpi, print.length_density};
      imaging::write_image(out, pictures.front(), resolution, {.drop_alpha = true});
      std::cout << layout.count << " lenses of " << lenticular::format_decimal(lenticular::round_half_even(layout.pitch, 4))
                << " print pixels, picture " << pictures.front().width() << " x " << pictures.front().height()
                << " pixels\n";
    }
    std::cout << lenticular::lens_reading_text(reading) << "\n";
  } catch (const lenticular::SettingError& error) {
    // Rethrown as UsageError so that the exit status is 2 with the usage line; run_command would
    // end an uncaught SettingError with 1.
    throw cli::UsageError(error.named(option_of));
  }
  return 0;
}

std::string help() {
  // The bracketed defaults repeat the value_or fallbacks in `run`; change both together.
  return "  PRINT  a print made by korvane-batch interlace or the Interlace window (it records its lens grid)\n"
         "  -o OUT  the picture to write (.png, .tif, .jpg), one column per lens at true size; with --frames a .gif\n"
         "  --angle  the lens's full viewing angle, degrees\n"
         "  --distance  the viewer's distance from the print, mm\n"
         "  --lens-lpi  the lens pitch, lenses per inch [the pitch the print realises]\n"
         "  --eye  the eye's position right of the print's centre line, mm [0]\n"
         "  --phase  the lens sheet moved across the print, in lenses [0]\n"
         "  --aperture  the width the eye sees through each lens, print pixels [1]\n"
         "  --frames  the frames of a walk past the print, 2 to 1000\n"
         "  --span  the walk's length, mm, centred on --eye\n"
         "  --period  seconds of one walk forth and back [1]\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"simulate", usage, run, help});
