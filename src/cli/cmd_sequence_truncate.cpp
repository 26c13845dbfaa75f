// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence truncate: keeps views FIRST … LAST (numbered from 1, both
// included); the last must lie above the first.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/sequence_io.h"
#include "lenticular/seqedit/truncate.h"

namespace {

int number(const cli::Args& args, const std::string& name) {
  const auto value = args.whole(name);
  if (!value) throw cli::UsageError("Option --" + name + " is required");
  return static_cast<int>(std::clamp<long long>(*value, -1, 1'000'000'000));
}

int run(const cli::Args& args) {
  args.allow_only({"first", "last", "filter"});
  const auto [in, out] = cli::in_and_out(args);
  const lenticular::TruncateSettings settings{number(args, "first"), number(args, "last")};
  const cli::InputSequence input = cli::open_input_sequence(in);
  // Only the views kept are read. The output is checked before a view is written: keeping
  // views 1 … 5 of view1.png … view9.png as view1.png … view5.png would leave a folder of
  // old and new views mixed.
  const std::vector<std::size_t> kept = lenticular::truncated_views(input.paths.size(), settings);
  const auto files = cli::stream_output_sequence(out, input, cli::filter_option(args), kept,
                                                 [](std::size_t, imaging::Image v) { return v; }, input.PAR);
  std::cout << "Truncated: views " << settings.first << " to " << settings.last << " of " << input.paths.size()
            << ", " << files.size() << " written\n";
  return 0;
}

std::string help() {
  return std::string("  --first A  the first view kept, numbered from 1 [required]\n"
                     "  --last B  the last view kept, above A [required]\n") +
         cli::sequence_io_help();
}

}  // namespace

KORVANE_BATCH_COMMAND({"sequence truncate", "sequence truncate --first A --last B [--filter 0..5] FIRST_VIEW FIRST_OUT",
                       run, help});
