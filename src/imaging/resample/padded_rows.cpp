// SPDX-License-Identifier: GPL-3.0-or-later
// Vertical resampling against padding, one output row at a time. It uses the coefficients,
// kernels and premultiplication of resize_width_padded, and their integer sums are exact,
// so a column here is byte for byte the row resize_width_padded makes of it: a print made
// turned can be calibrated along its columns and still equal the print calibrated along
// its rows and turned afterwards.
#include <cstring>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/resample/resample.h"
#include "imaging/resample/resample_detail.h"

namespace imaging {

using namespace resample_detail;

struct PaddedRowResampler::Impl {
  int width = 0;
  int bands = 0;
  int height = 0;
  bool premultiply = false;
  // Either the rows are picked (unchanged size or nearest neighbour: `positions`) or they
  // are convolved with `coefficients`.
  std::vector<int> positions;
  std::optional<Coefficients> coefficients;
  std::vector<std::uint8_t> pad_row;  // prepared
};

PaddedRowResampler::PaddedRowResampler(int width, Mode mode, int height, int padded_height, int out_height,
                                       int keep, Filter filter, std::uint8_t pad)
    : m_impl(std::make_unique<Impl>()) {
  if (width < 1 || height < 1) throw ImageError("Cannot resample an empty image");
  if (padded_height < height)
    throw ImageError("Cannot pad an image " + std::to_string(height) + " pixels high to " +
                     std::to_string(padded_height) + " pixels");
  if (out_height < 1) throw ImageError("Cannot resample to a height below 1 pixel");
  if (keep < 0 || keep > out_height)
    throw ImageError("Cannot keep " + std::to_string(keep) + " of " + std::to_string(out_height) + " rows");
  Impl& impl = *m_impl;
  impl.width = width;
  impl.bands = bands(mode);
  impl.height = height;
  if (out_height == padded_height || filter == Filter::Nearest) {
    // Every output row is a source or pad row, as resize_width_padded picks its pixels.
    if (out_height == padded_height)
      for (int o = 0; o < keep; ++o) impl.positions.push_back(o);
    else
      impl.positions = nearest_positions(padded_height, out_height, keep);
  } else {
    impl.coefficients = compute_coefficients(padded_height, out_height, keep, filter);
    impl.premultiply = mode == Mode::RGBA;
  }
  impl.pad_row.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(impl.bands), pad);
  prepare(impl.pad_row.data());
}

PaddedRowResampler::~PaddedRowResampler() = default;

std::pair<int, int> PaddedRowResampler::reads(int o) const {
  const Impl& impl = *m_impl;
  if (!impl.coefficients) return {impl.positions[static_cast<std::size_t>(o)], impl.positions[static_cast<std::size_t>(o)] + 1};
  const Coefficients& c = *impl.coefficients;
  return {c.first[static_cast<std::size_t>(o)], c.first[static_cast<std::size_t>(o)] + c.count[static_cast<std::size_t>(o)]};
}

void PaddedRowResampler::prepare(std::uint8_t* row) const {
  if (m_impl->premultiply) premultiply_row(row, row, m_impl->width);
}

void PaddedRowResampler::resample(int o, const std::uint8_t* const* rows, std::uint8_t* out) const {
  const Impl& impl = *m_impl;
  const auto [first, last] = reads(o);
  const std::size_t samples = static_cast<std::size_t>(impl.width) * static_cast<std::size_t>(impl.bands);
  if (!impl.coefficients) {
    std::memcpy(out, first < impl.height ? rows[0] : impl.pad_row.data(), samples);
    return;
  }
  const Coefficients& c = *impl.coefficients;
  std::vector<const std::uint8_t*> taps(static_cast<std::size_t>(last - first));
  for (int s = first; s < last; ++s)
    taps[static_cast<std::size_t>(s - first)] = s < impl.height ? rows[s - first] : impl.pad_row.data();
  thread_local std::vector<std::uint32_t> accumulator;
  accumulator.resize(samples);
  convolve_rows(taps.data(), &c.weights[static_cast<std::size_t>(o) * static_cast<std::size_t>(c.stride)],
                last - first, samples, out, accumulator.data());
  if (impl.premultiply) unpremultiply_row(out, impl.width);
}

}  // namespace imaging
