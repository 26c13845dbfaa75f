// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG reader's fast path. libpng inflates through zlib's streaming decoder a row at a
// time and unfilters with plain loops; libdeflate inflates a whole buffer two to three
// times faster but has no streaming mode, so libpng cannot use it. For the files a
// sequence is made of (8-bit grey, RGB or RGBA, not interlaced) the image data is
// therefore gathered from its IDAT chunks here, checked (chunk CRCs, the zlib stream's
// Adler-32, its exact length), inflated in one call and unfiltered with vector kernels.
// libpng still reads the header and every chunk before the image data. Anything out of
// the ordinary returns false, and the caller reads the file again through libpng, so
// messages and tolerance of odd files stay libpng's. See bench/codec_bench.cpp.
#include <libdeflate.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/io/png_detail.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging::detail {

namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

/// The concatenated data of the IDAT chunks from the current position of `file` on;
/// `size` receives its length. Null when a chunk is short or its CRC is wrong.
std::unique_ptr<std::uint8_t[]> read_idat(std::FILE* file, std::size_t& size) {
  if (std::fseek(file, -8, SEEK_CUR) != 0) return nullptr;
  struct stat status {};
  const long position = std::ftell(file);
  if (position < 0 || fstat(fileno(file), &status) != 0 || status.st_size < position) return nullptr;
  const auto room = static_cast<std::size_t>(status.st_size - position);
  auto data = large_buffer(room);
  size = 0;
  for (;;) {
    std::uint8_t head[8];
    if (std::fread(head, 1, 8, file) != 8) return nullptr;
    if (std::memcmp(head + 4, "IDAT", 4) != 0) break;
    const std::size_t length = big_endian(head);
    std::uint8_t crc[4];
    if (length > room - size || std::fread(data.get() + size, 1, length, file) != length ||
        std::fread(crc, 1, 4, file) != 4)
      return nullptr;
    const std::uint32_t sum = libdeflate_crc32(libdeflate_crc32(0, head + 4, 4), data.get() + size, length);
    if (sum != big_endian(crc)) return nullptr;
    size += length;
  }
  return data;
}

int paeth_scalar(int left, int up, int corner) {
  const int pa = std::abs(up - corner), pb = std::abs(left - corner), pc = std::abs(left + up - 2 * corner);
  return (pa <= pb && pa <= pc) ? left : pb <= pc ? up : corner;
}

// The kernels decode in place: `in` lies a little ahead of `out` in the same buffer (by the
// filter bytes of the rows so far), and every kernel reads a byte before it writes over
// it. Writes may run up to 3 bytes past the row (the buffer has room), into the next
// row's output, which is written later.

// Any bpp: plain loops.
bool unfilter_scalar(int filter, const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
                     std::size_t n, std::size_t bpp) {
  switch (filter) {
    case 0:
      std::memmove(out, in, n);
      return true;
    case 1:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
      return true;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + (((i >= bpp ? out[i - bpp] : 0) + prev[i]) >> 1));
      return true;
    case 4:
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(
            in[i] + (i >= bpp ? paeth_scalar(out[i - bpp], prev[i], prev[i - bpp]) : prev[i]));
      return true;
    default:
      return false;
  }
}

#if defined(__SSE2__)
void unfilter_up(const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
}

// Sub, average and Paeth predict each pixel from the one just decoded, so a row is a chain
// of pixels: these kernels decode one 3- or 4-byte pixel per step in 16-bit lanes, loading
// and storing four bytes (the fourth of a 3-byte pixel is the next one's, written again).
__m128i load_pixel(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

void store_pixel(std::uint8_t* p, __m128i lanes) {
  const std::int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
  std::memcpy(p, &v, 4);
}

__m128i abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

__m128i select16(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <int B, class Predict>
void unfilter_pixels(const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out, std::size_t n,
                     Predict predict) {
  const __m128i low_bytes = _mm_set1_epi16(0xff);
  __m128i left = _mm_setzero_si128(), corner = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; i += B) {
    const __m128i up = load_pixel(prev + i);
    left = _mm_and_si128(_mm_add_epi16(load_pixel(in + i), predict(left, up, corner)), low_bytes);
    store_pixel(out + i, left);
    corner = up;
  }
}

template <int B>
bool unfilter_vector(int filter, const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
                     std::size_t n) {
  switch (filter) {
    case 1:
      unfilter_pixels<B>(in, prev, out, n, [](__m128i left, __m128i, __m128i) { return left; });
      return true;
    case 2:
      unfilter_up(in, prev, out, n);
      return true;
    case 3:
      unfilter_pixels<B>(in, prev, out, n, [](__m128i left, __m128i up, __m128i) {
        return _mm_srli_epi16(_mm_add_epi16(left, up), 1);
      });
      return true;
    case 4:
      unfilter_pixels<B>(in, prev, out, n, [](__m128i left, __m128i up, __m128i corner) {
        const __m128i p = _mm_sub_epi16(up, corner), q = _mm_sub_epi16(left, corner);
        const __m128i pa = abs16(p), pb = abs16(q), pc = abs16(_mm_add_epi16(p, q));
        // left when pa is the smallest, else up when pb is, else the corner.
        const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        const __m128i up_or_corner = select16(_mm_cmpeq_epi16(smallest, pb), up, corner);
        return select16(_mm_cmpeq_epi16(smallest, pa), left, up_or_corner);
      });
      return true;
    default:
      return unfilter_scalar(filter, in, prev, out, n, B);
  }
}
#endif

bool unfilter_row(int filter, const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
                  std::size_t n, int bpp) {
#if defined(__SSE2__)
  if (bpp == 3) return unfilter_vector<3>(filter, in, prev, out, n);
  if (bpp == 4) return unfilter_vector<4>(filter, in, prev, out, n);
  if (filter == 2) {
    unfilter_up(in, prev, out, n);
    return true;
  }
#endif
  return unfilter_scalar(filter, in, prev, out, n, static_cast<std::size_t>(bpp));
}

}  // namespace

Image inflate_png_pixels(std::FILE* file, int width, int height, Mode mode) {
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(bands(mode));
  const auto rows = static_cast<std::size_t>(height);
  const std::size_t filtered_size = (stride + 1) * rows;
  if (filtered_size > whole_buffer_limit) return {};

  std::size_t compressed_size = 0;
  std::unique_ptr<std::uint8_t[]> compressed = read_idat(file, compressed_size);
  if (!compressed) return {};
  // The rows with their filter bytes are inflated into the image's own buffer, made that
  // much longer (and 4 bytes more for the pixel kernels), and unfiltered in place.
  Image image = Image::uninitialized(width, height, mode, rows + 4);
  std::uint8_t* const buffer = image.data();
  {
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    // Without an actual-size result libdeflate requires the stream to fill the buffer exactly.
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), compressed.get(), compressed_size, buffer,
                                                filtered_size, nullptr) != LIBDEFLATE_SUCCESS)
      return {};
  }
  // Let go of the file's bytes before unfiltering: while views decode on every core, their
  // compressed copies would otherwise add to the most memory the job takes.
  compressed.reset();
  const auto zeros = std::make_unique<std::uint8_t[]>(stride + 4);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = buffer + (stride + 1) * y;
    const std::uint8_t* above = y > 0 ? buffer + stride * (y - 1) : zeros.get();
    if (!unfilter_row(row[0], row + 1, above, buffer + stride * y, stride, bands(mode))) return {};
  }
  return image;
}

}  // namespace imaging::detail
