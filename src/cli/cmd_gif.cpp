// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch gif: the back-and-forth animation of Sequence > "Make gif" written as an
// animated GIF. The options are the GIF form's (--settings opens a file the form saved);
// --loops one|infinite is its "Number of loops". The views' pixel aspect (PAR.txt or the
// first view's resolution) shapes the frames as the picture's PAR does in the window.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/sequence_io.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/numbers.h"

namespace {

constexpr const char* usage =
    "gif --width W --period S [--loops one|infinite] [--settings FILE] FIRST_VIEW -o OUT.gif";

/// The form without its radio group: the loop count comes from --loops.
lenticular::FormTable option_table() {
  lenticular::FormTable table = lenticular::gif_table("");
  table.groups.clear();
  return table;
}

int run(const cli::Args& args) {
  const lenticular::FormTable table = lenticular::gif_table("");
  cli::allow_form_options(args, option_table(), {"loops", "o"});
  if (args.positional().size() != 1 || !args.has("o"))
    throw cli::UsageError("Give the first view of the sequence and the output file with -o");
  const std::filesystem::path out = args.text("o");
  std::string extension = out.extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (extension != ".gif")
    throw cli::UsageError("Cannot write " + out.string() + ": an animation is written as a .gif file");
  cli::check_output_file(out);
  lenticular::GifSettings settings = lenticular::gif_settings(cli::form_settings(table, args));
  if (args.has("loops")) {
    const std::string loops = args.text("loops");
    if (loops != "one" && loops != "infinite")
      throw cli::UsageError("Option --loops must be one or infinite, not \"" + loops + "\"");
    settings.loops = loops == "one" ? lenticular::gif_loop_once : lenticular::gif_loop_forever;
  }

  const cli::InputSequence input = cli::read_input_sequence(args.positional()[0], imaging::Filter::Bicubic);
  cli::refuse_inputs_as_outputs({out}, cli::job_inputs(input, args));
  const lenticular::GifAnimation animation = lenticular::make_gif_animation(input.views, settings, input.PAR.value);
  cli::make_output_folder(out);
  lenticular::write_gif_animation(out, animation, settings.loops, input.profile.profile);
  const int ms = lenticular::gif_whole_ms(animation.frame_ms);
  std::cout << animation.order.size() << " frames of " << animation.size.width << " × " << animation.size.height
            << " from " << animation.views.size() << " views, "
            << lenticular::format_decimal(lenticular::round_half_even(animation.frame_ms, 2)) << " ms a frame ("
            << ms / 10 << " hundredths in the file), "
            << (settings.loops == lenticular::gif_loop_once ? "played once" : "looping") << "\n";
  return 0;
}

std::string help() {
  return cli::form_options_help(option_table()) +
         "  --loops  Number of loops: one or infinite [infinite]\n"
         "  FIRST_VIEW  the first view of a numbered sequence (view001.png); the views up to the first gap are "
         "read, with the folder's PAR.txt\n"
         "  -o OUT.gif  the animated GIF to write: the views forth and back, one period a cycle (its folder is "
         "created when missing)\n";
}

}  // namespace

KORVANE_BATCH_COMMAND({"gif", usage, run, help});
