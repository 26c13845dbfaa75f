// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/sequence/sequence_stream.h"

#include <numeric>

#include "imaging/errors.h"
#include "imaging/io/staged_files.h"
#include "imaging/parallel.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Turns a list that names the input view of each output view into written files. stream_sequence
// inverts that list, so that each used input is read by one parallel task, which makes and stages
// all of its outputs; the staged files are committed together after the loop. each_view_once
// builds the identity list for it: n = 3 gives 0, 1, 2.
std::vector<std::size_t> each_view_once(std::size_t n) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

void stream_sequence(const StreamSource& source, const std::vector<std::size_t>& sources, const ViewMaker& make,
                     const StreamTarget& target, imaging::Progress& progress) {
  // The outputs each input view makes, so that it is read once.
  std::vector<std::vector<std::size_t>> outputs_of(source.paths.size());
  // With three paths and sources {0, 0, 2}, outputs_of becomes {0, 1}, {}, {2} and used becomes
  // {0, 2}. An index past the paths throws std::out_of_range from at(), before any view is read.
  for (std::size_t j = 0; j < sources.size(); ++j) outputs_of.at(sources[j]).push_back(j);
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < outputs_of.size(); ++i)
    if (!outputs_of[i].empty()) used.push_back(i);

  // A nom_dpi of 1000 and a par of 2 give 500 by 1000.
  const imaging::Resolution resolution{target.nom_dpi / target.par, static_cast<double>(target.nom_dpi)};
  imaging::StagedFiles staged;
  imaging::ItemProgress written(progress, sources.size());
  try {
    // One view per core at a time; the kernels inside (decoding, resampling, encoding) then
    // run on the thread that holds the view.
    imaging::parallel_for_each(0, static_cast<std::ptrdiff_t>(used.size()), [&](std::ptrdiff_t k) {
      progress.check();
      const std::size_t i = used[static_cast<std::size_t>(k)];
      imaging::Image view = read_sequence_view(source.paths[i], source.first, source.filter);
      const std::vector<std::size_t>& outputs = outputs_of[i];
      for (std::size_t n = 0; n < outputs.size(); ++n) {
        // Only the last output may take the view by move, since the earlier ones still need it
        // afterwards.
        const bool last = n + 1 == outputs.size();
        const imaging::Image made = make(outputs[n], last ? std::move(view) : view.copy());
        staged.add_image(target.files.at(outputs[n]), made, resolution, {.drop_alpha = true, .profile = target.profile});
        written.item_done();
      }
    });
    staged.commit();
  } catch (const imaging::ImageError& e) {
    throw SequenceError("Error", e.what());
  }
}

}  // namespace lenticular
