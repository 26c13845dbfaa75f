// SPDX-License-Identifier: GPL-3.0-or-later
// x86 vector row kernels (x86-64 only), selected at run time by convolve.cpp. Each gives
// the bytes of the scalar kernels.
#pragma once

#include "imaging/resample/resample_detail.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_RESAMPLE_X86 1
#else
#define KORVANE_RESAMPLE_X86 0
#endif

#if KORVANE_RESAMPLE_X86
namespace imaging::resample_detail {

/// True when the processor runs AVX2; AVX-512 F, BW and VBMI.
bool has_avx2();
bool has_avx512();
/// convolve_row for AVX-512 processors (colour rows; grey rows use the AVX2 kernel).
void convolve_row_avx512(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands);
/// convolve_row for AVX2 processors; the same bytes.
void convolve_row_avx2(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands);
/// convolve_rows for AVX2 processors; the same bytes, no accumulator needed.
void convolve_rows_avx2(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                        std::size_t samples, std::uint8_t* out);

}  // namespace imaging::resample_detail
#endif
