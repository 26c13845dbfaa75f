// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch gif: the back-and-forth animation of Sequence > "Make gif" written as an
// animated GIF. The options are the GIF form's (--settings opens a file the form saved);
// --loops one|infinite is its "Number of loops". The views' pixel aspect (PAR.txt or the
// first view's resolution) shapes the frames as the picture's PAR does in the window.
#include <iostream>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/options.h"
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
  if (cli::form_help(args, usage, option_table())) {
    std::cout << "  --loops  Number of loops: one or infinite [infinite]\n";
    return 0;
  }
  if (args.positional().size() != 1 || !args.has("o"))
    throw cli::UsageError("Give the first view of the sequence and the output file with -o");
  lenticular::GifSettings settings = lenticular::gif_settings(cli::form_settings(table, args));
  if (args.has("loops")) {
    const std::string loops = args.text("loops");
    if (loops != "one" && loops != "infinite")
      throw cli::UsageError("Option --loops must be one or infinite, not \"" + loops + "\"");
    settings.loops = loops == "one" ? lenticular::gif_loop_once : lenticular::gif_loop_forever;
  }

  const cli::InputSequence input = cli::read_input_sequence(args.positional()[0], imaging::Filter::Bicubic);
  const lenticular::GifAnimation animation = lenticular::make_gif_animation(input.views, settings, input.PAR.value);
  lenticular::write_gif_animation(args.text("o"), animation, settings.loops);
  const int ms = lenticular::gif_whole_ms(animation.frame_ms);
  std::cout << animation.order.size() << " frames of " << animation.size.width << " × " << animation.size.height
            << " from " << animation.views.size() << " views, "
            << lenticular::format_decimal(lenticular::round_half_even(animation.frame_ms, 2)) << " ms a frame ("
            << ms / 10 << " hundredths in the file), "
            << (settings.loops == lenticular::gif_loop_once ? "played once" : "looping") << "\n";
  return 0;
}

}  // namespace

KORVANE_BATCH_COMMAND({"gif", usage, run, {"help"}});
