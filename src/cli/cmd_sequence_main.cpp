// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence main: the chosen view (numbered from 1, as the viewer's slider)
// becomes the centre view; sequences of two or four views are doubled so they get one.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/sequence_io.h"
#include "lenticular/seqedit/choose_main.h"

namespace {

int run(const cli::Args& args) {
  args.allow_only({"view", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  const auto view = args.whole("view");
  if (!view) throw cli::UsageError("Option --view is required");
  const cli::InputSequence input = cli::open_input_sequence(in);
  const int main_view = static_cast<int>(std::clamp<long long>(*view, -1, 1'000'000'000));
  const std::vector<std::size_t> order = lenticular::main_image_order(input.paths.size(), main_view);
  const auto files = cli::stream_output_sequence(out, input, cli::filter_option(args), order,
                                                 [](std::size_t, imaging::Image v) { return v; }, input.PAR);
  // The centre of a rotated sequence is n div 2; that of a doubled one is n.
  const std::size_t n = input.paths.size(), centre = files.size() == n ? n / 2 : n;
  std::cout << "Main image set: view " << *view << " of " << n << " is view " << centre + 1 << " of " << files.size()
            << "\n";
  return 0;
}

std::string help() {
  return std::string("  --view K  the view to make the centre view, numbered from 1 [required]\n") +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence main", "sequence main --view K [--filter 0..5] FIRST_VIEW FIRST_OUT", run, help});
