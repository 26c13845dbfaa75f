// SPDX-License-Identifier: GPL-3.0-or-later
// AVX2 row kernels (x86-64 only), selected at run time by convolve.cpp.
#pragma once

#include "imaging/resample/resample_detail.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_RESAMPLE_AVX2 1
#else
#define KORVANE_RESAMPLE_AVX2 0
#endif

#if KORVANE_RESAMPLE_AVX2
namespace imaging::resample_detail {

/// True when the processor runs AVX2.
bool has_avx2();
/// convolve_row for AVX2 processors; the same bytes.
void convolve_row_avx2(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands);
/// convolve_rows for AVX2 processors; the same bytes, no accumulator needed.
void convolve_rows_avx2(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                        std::size_t samples, std::uint8_t* out);

}  // namespace imaging::resample_detail
#endif
