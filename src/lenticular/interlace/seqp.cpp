// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/seqp.h"

#include <cmath>
#include <string>

#include "imaging/errors.h"

namespace lenticular {

// Builds a run of plain views by asking one test for each index whether that view is black or
// white, then filling the whole image with the answer.
bool seqp_black(SeqpGeometry geo, int i, int nim) {
  // Halves and quarters are exact in binary, so these comparisons have no rounding.
  const double c = nim / 2.0;
  switch (geo) {
    case SeqpGeometry::Edge: return i <= c - 0.5;
    // With nim 4, c is 2 and views 1 and 2 are black; with nim 2 both distances equal c / 2, so
    // both views are white.
    case SeqpGeometry::Center: return std::abs(i + 0.5 - c) < c / 2;
  }
  return false;
}

Seqp seqp(imaging::Mode mode, SeqpGeometry geo, int nim_in, int ncells, int height) {
  if (nim_in < 1) throw imaging::ImageError("A background needs at least one view, not " + std::to_string(nim_in));
  Seqp result{geo, mode, ncells, height, {}};
  result.im.reserve(static_cast<std::size_t>(nim_in));
  for (int i = 0; i < nim_in; ++i)
    result.im.emplace_back(ncells, height, mode, seqp_black(geo, i, nim_in) ? imaging::black : imaging::white);
  return result;
}

}  // namespace lenticular
