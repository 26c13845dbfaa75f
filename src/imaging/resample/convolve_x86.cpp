// SPDX-License-Identifier: GPL-3.0-or-later
// x86 vector versions of the row kernels (AVX2, and AVX-512 for colour rows), chosen at
// run time by what the processor has.
//
// The 22-bit weights do not fit the 16-bit multiply-add instruction, so each weight is
// split as high × 2^12 + low (low in 0..4095) and both halves are multiplied; the lanes
// recombine as (high_sum << 12) + low_sum, which is the exact 32-bit sum again. The
// results are therefore the bytes of the scalar kernels, which the tests check.
#include "imaging/resample/convolve_x86.h"

#if KORVANE_RESAMPLE_X86

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace imaging::resample_detail {

namespace {

constexpr int rounding = 1 << (precision_bits - 1);

#define KORVANE_AVX2 __attribute__((target("avx2")))
#define KORVANE_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

/// Σ pixel × weight per lane from the split weights: (high << 12) + low.
KORVANE_AVX2 inline __m256i weighted(__m256i pixels, __m256i high, __m256i low) {
  return _mm256_add_epi32(_mm256_slli_epi32(_mm256_madd_epi16(pixels, high), 12), _mm256_madd_epi16(pixels, low));
}
KORVANE_AVX2 inline __m128i weighted(__m128i pixels, __m128i high, __m128i low) {
  return _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(pixels, high), 12), _mm_madd_epi16(pixels, low));
}

/// Rounds, shifts and clips four sums to four bytes (in the low 32 bits).
KORVANE_AVX2 inline __m128i to_bytes(__m128i sums) {
  const __m128i shifted = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(rounding)), precision_bits);
  return _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), _mm_setzero_si128());
}

/// Grey rows, general case: the taps of one output are contiguous bytes, 16 or 8 at a
/// time; four outputs are reduced together.
KORVANE_AVX2 void convolve_row_grey(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int begin) {
  for (int o = begin; o < c.outputs; o += 4) {
    __m128i sums[4];
    for (int j = 0; j < 4; ++j) {
      if (o + j >= c.outputs) {
        sums[j] = _mm_setzero_si128();
        continue;
      }
      const std::uint8_t* pixel = in + c.first[o + j];
      const std::size_t base = static_cast<std::size_t>(o + j) * c.stride;
      const std::int16_t* high = &c.high[base];
      const std::int16_t* low = &c.low[base];
      const int taps = (c.count[o + j] + tap_block - 1) / tap_block * tap_block;
      __m256i wide = _mm256_setzero_si256();
      int t = 0;
      for (; t + 16 <= taps; t += 16) {
        const __m256i p = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + t)));
        wide = _mm256_add_epi32(
            wide, weighted(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high + t)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + t))));
      }
      __m128i narrow = _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
      for (; t < taps; t += 8) {
        const __m128i p = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + t)));
        narrow = _mm_add_epi32(narrow, weighted(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + t)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + t))));
      }
      sums[j] = narrow;
    }
    const __m128i total = _mm_hadd_epi32(_mm_hadd_epi32(sums[0], sums[1]), _mm_hadd_epi32(sums[2], sums[3]));
    const int bytes = _mm_cvtsi128_si32(to_bytes(total));
    std::memcpy(out + o, &bytes, std::min(4, c.outputs - o));
  }
}

/// Grey rows whose outputs read at most 8 taps (enlarging, and reducing by less than about
/// 2 with bicubic): two outputs per register, eight outputs per step. Returns the first
/// output left for the general kernel.
KORVANE_AVX2 int convolve_row_grey_short(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int o = 0;
  for (; o + 8 <= c.outputs; o += 8) {
    __m256i v[4];
    for (int j = 0; j < 4; ++j) {
      const int a = o + 2 * j;
      const __m128i pixels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + c.first[a])),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + c.first[a + 1])));
      v[j] = weighted(_mm256_cvtepu8_epi16(pixels),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.high[static_cast<std::size_t>(a) * 8])),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.low[static_cast<std::size_t>(a) * 8])));
    }
    // Two rounds of pairwise sums leave outputs o, o+2, o+4, o+6 in the low half and the
    // odd ones in the high half.
    const __m256i sums = _mm256_permutevar8x32_epi32(
        _mm256_hadd_epi32(_mm256_hadd_epi32(v[0], v[1]), _mm256_hadd_epi32(v[2], v[3])), order);
    const __m256i shifted =
        _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(rounding)), precision_bits);
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(shifted), _mm256_extracti128_si256(shifted, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_packus_epi16(words, words));
  }
  return o;
}

/// Colour rows: four taps at a time, pixels regrouped so that each 32-bit lane holds one
/// band of two neighbouring pixels; the lanes end as the bands of the output pixel.
template <int Bands>
KORVANE_AVX2 void convolve_row_colour(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c) {
  // Lane 0 takes pixels 0 and 1 of the four, lane 1 pixels 2 and 3; a fourth band of RGB
  // is zero.
  constexpr int b = Bands;
  const __m256i regroup = _mm256_setr_epi8(
      0, -1, b, -1, 1, -1, b + 1, -1, 2, -1, b + 2, -1, b == 4 ? 3 : -1, -1, b == 4 ? b + 3 : -1, -1,  //
      2 * b, -1, 3 * b, -1, 2 * b + 1, -1, 3 * b + 1, -1, 2 * b + 2, -1, 3 * b + 2, -1, b == 4 ? 2 * b + 3 : -1,
      -1, b == 4 ? 3 * b + 3 : -1, -1);
  for (int o = 0; o < c.outputs; ++o) {
    const std::uint8_t* pixel = in + static_cast<std::size_t>(c.first[o]) * Bands;
    const std::int32_t* weights = &c.pairs[static_cast<std::size_t>(o) * c.stride * 4];
    const int taps = c.count[o];
    __m256i high = _mm256_setzero_si256(), low = _mm256_setzero_si256();
    for (int t = 0; t < taps; t += 4, pixel += 4 * Bands) {
      const std::int32_t* block = weights + (t / 8) * 32 + (t & 4) * 2;  // see Coefficients::pairs
      const __m256i p = _mm256_shuffle_epi8(
          _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel))), regroup);
      high = _mm256_add_epi32(high, _mm256_madd_epi16(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block))));
      low = _mm256_add_epi32(low, _mm256_madd_epi16(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16))));
    }
    const __m256i sum = _mm256_add_epi32(_mm256_slli_epi32(high, 12), low);
    const int bytes =
        _mm_cvtsi128_si32(to_bytes(_mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1))));
    std::memcpy(out + static_cast<std::size_t>(o) * Bands, &bytes, Bands);
  }
}

// GCC 12 reports the AVX-512 intrinsics' own placeholder vectors as maybe uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

/// Colour rows with AVX-512: eight taps at a time, two pixels per 128-bit lane as above,
/// regrouped by one byte permutation.
template <int Bands>
KORVANE_AVX512 void convolve_row_colour_512(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c) {
  // Byte 2e of the result is 16-bit element e: lane e / 8, band (e % 8) / 2 of pixel
  // 2 × lane + e % 2. Odd bytes (and a fourth band of RGB) are zeroed by the mask.
  alignas(64) std::int8_t index[64] = {};
  std::uint64_t keep = 0;
  for (int e = 0; e < 32; ++e) {
    const int lane = e / 8, band = (e % 8) / 2, pixel = 2 * lane + e % 2;
    if (band >= Bands) continue;
    index[2 * e] = static_cast<std::int8_t>(pixel * Bands + band);
    keep |= std::uint64_t{1} << (2 * e);
  }
  const __m512i regroup = _mm512_load_si512(index);
  for (int o = 0; o < c.outputs; ++o) {
    const std::uint8_t* pixel = in + static_cast<std::size_t>(c.first[o]) * Bands;
    const std::int32_t* block = &c.pairs[static_cast<std::size_t>(o) * c.stride * 4];
    const int taps = c.count[o];
    __m512i high = _mm512_setzero_si512(), low = _mm512_setzero_si512();
    for (int t = 0; t < taps; t += 8, pixel += 8 * Bands, block += 32) {
      const __m512i p = _mm512_maskz_permutexvar_epi8(
          keep, regroup, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel))));
      high = _mm512_add_epi32(high, _mm512_madd_epi16(p, _mm512_loadu_si512(block)));
      low = _mm512_add_epi32(low, _mm512_madd_epi16(p, _mm512_loadu_si512(block + 16)));
    }
    const __m512i sum = _mm512_add_epi32(_mm512_slli_epi32(high, 12), low);
    const __m256i half = _mm256_add_epi32(_mm512_castsi512_si256(sum), _mm512_extracti64x4_epi64(sum, 1));
    const int bytes =
        _mm_cvtsi128_si32(to_bytes(_mm_add_epi32(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1))));
    std::memcpy(out + static_cast<std::size_t>(o) * Bands, &bytes, Bands);
  }
}

#pragma GCC diagnostic pop

}  // namespace

KORVANE_AVX2 void convolve_row_avx2(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands) {
  switch (bands) {
    case 1: convolve_row_grey(in, out, c, c.stride == 8 ? convolve_row_grey_short(in, out, c) : 0); break;
    case 3: convolve_row_colour<3>(in, out, c); break;
    default: convolve_row_colour<4>(in, out, c); break;
  }
}

KORVANE_AVX2 void convolve_rows_avx2(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                                    std::size_t samples, std::uint8_t* out) {
  // 32 samples at a time with the sums in registers; the last few in scalar code.
  std::size_t s = 0;
  for (; s + 32 <= samples; s += 32) {
    __m256i sum[4];
    for (auto& v : sum) v = _mm256_set1_epi32(rounding);
    for (int t = 0; t < taps; ++t) {
      const __m256i w = _mm256_set1_epi32(weights[t]);
      const std::uint8_t* row = rows[t] + s;
      for (int q = 0; q < 4; ++q) {
        const __m256i p = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 8 * q)));
        sum[q] = _mm256_add_epi32(sum[q], _mm256_mullo_epi32(p, w));
      }
    }
    for (auto& v : sum) v = _mm256_srai_epi32(v, precision_bits);
    // packs works within 128-bit lanes: restore the sample order afterwards.
    const __m256i words = _mm256_packs_epi32(sum[0], sum[1]);
    const __m256i words2 = _mm256_packs_epi32(sum[2], sum[3]);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words2),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + s), bytes);
  }
  for (; s < samples; ++s) {
    std::uint32_t sum = rounding;
    for (int t = 0; t < taps; ++t) sum += rows[t][s] * static_cast<std::uint32_t>(weights[t]);
    const auto value = static_cast<std::int32_t>(sum) >> precision_bits;
    out[s] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

KORVANE_AVX512 void convolve_row_avx512(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c,
                                        int bands) {
  switch (bands) {
    case 1: convolve_row_avx2(in, out, c, 1); break;
    case 3: convolve_row_colour_512<3>(in, out, c); break;
    default: convolve_row_colour_512<4>(in, out, c); break;
  }
}

bool has_avx2() { return __builtin_cpu_supports("avx2"); }

bool has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}

}  // namespace imaging::resample_detail

#endif
