// SPDX-License-Identifier: GPL-3.0-or-later
// Choose main image: reorders the sequence so that a chosen view sits at its centre, the
// view seen from the central viewing position. No pixel changes. View numbers are those
// of the viewer's slider, counted from 1; positions in the result are counted from 0.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/image.h"

namespace lenticular {

/// Choose main image: the view the slider shows (1..n) becomes the centre view.
struct MainImageSettings {
  int main_view = 1;
  bool operator==(const MainImageSettings&) const = default;
};

/// The order of the new sequence as 0-based indices of the old one, for n views of which
/// view number `main_view` (1..n) is chosen. With main = main_view − 1, centre = n div 2
/// and s_i = (i + main − centre) mod n (always in 0..n−1):
///  - n odd, or even and at least 6: s_0 … s_(n−1), a rotation that puts the chosen view
///    at position n div 2;
///  - n = 2 or 4, which have no centre view: s_0, then s_1 … s_(n−1) each twice, then s_0
///    again (2n views; the chosen view lands at position n).
/// Throws SequenceError("Error", …) for n < 1 or a view number outside 1..n.
std::vector<std::size_t> main_image_order(std::size_t n, int main_view);

/// The views in main_image_order, sharing the pixels of `views` (Image::share; a doubled
/// view is shared twice).
imaging::Sequence choose_main(const imaging::Sequence& views, const MainImageSettings& settings);

}  // namespace lenticular
