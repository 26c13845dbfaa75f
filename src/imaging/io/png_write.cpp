// SPDX-License-Identifier: GPL-3.0-or-later
// PNG writing. The container (signature, IHDR, iCCP, pHYs, tEXt, IDAT, IEND) is written here rather
// than through libpng because libpng compresses on one thread and cannot take IDAT data
// compressed elsewhere. Rows are filtered and cut into strips that are deflated in
// parallel as independent pieces of one zlib stream: every strip but the last ends with a
// sync flush (byte-aligned, not final), each strip is primed with the 32 KB of filtered
// data before it as its dictionary so matches still reach back across the seam, and the
// stream's Adler-32 is combined from the strips' checksums. The strip layout depends only
// on the image, never on the thread count or on how the rows arrive (the whole image at
// once, or band by band for a print larger than memory), so the file is the same for 1 and
// N threads and for any banding.
//
// Each row gets the filter with the smallest sum of residual magnitudes. The default then
// deflates with ISA-L's igzip at its level 1, which has the sync flush and the preset
// dictionary the strips need: on filtered photographs and prints it runs four to five times
// as fast as zlib's fastest setting (run-length matching), with files within a few percent
// of the same size (smaller on prints, larger on some photographs). An explicit level uses
// zlib's full matching at that level.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec_detail.h"
#include "imaging/io/temp_file.h"
#include "imaging/parallel.h"

namespace imaging::detail {

namespace {

constexpr std::size_t deflate_window = 32768;
// Filtered bytes per strip: large enough that the seams cost nothing measurable, small
// enough that two cores stay busy and buffers stay small.
constexpr std::size_t strip_bytes = std::size_t{1} << 19;
// Rows per strip, at least: every strip filters the row before it once more to prime its
// dictionary, which for a print whole metres wide (rows of 430 KB, a strip each at the
// size above) would filter every row twice; four rows a strip bring the repeat to a quarter.
constexpr std::size_t min_strip_rows = 4;
// Filtered bytes handed to deflate at a time.
constexpr std::size_t feed_bytes = std::size_t{1} << 16;

enum Filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// How the filtered rows are deflated: igzip level 1 by default, else zlib at `level`. Rows
// are always filtered adaptively.
struct Encoding {
  bool igzip = true;
  int level = 1;
};

// The Paeth predictor of left, up and upper-left, written without branches so that the
// loops using it vectorise.
inline int paeth_predictor(int left, int up, int corner) {
  const int pa = std::abs(up - corner), pb = std::abs(left - corner), pc = std::abs(left + up - 2 * corner);
  return (pa <= pb && pa <= pc) ? left : pb <= pc ? up : corner;
}

// Writes the filter byte and the filtered samples of one row to `out` (n + 1 bytes).
// `prev` is the row above, all zeros for the first row.
void filter_row(Filter filter, const std::uint8_t* cur, const std::uint8_t* prev, int bpp, std::size_t n,
                std::uint8_t* out) {
  out[0] = filter;
  std::uint8_t* o = out + 1;
  const std::size_t b = static_cast<std::size_t>(bpp);
  switch (filter) {
    case Filter::none:
      std::memcpy(o, cur, n);
      return;
    case Filter::sub:
      for (std::size_t i = 0; i < b; ++i) o[i] = cur[i];
      for (std::size_t i = b; i < n; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - cur[i - b]);
      return;
    case Filter::up:
      for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      return;
    case Filter::average:
      for (std::size_t i = 0; i < b; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - (prev[i] >> 1));
      for (std::size_t i = b; i < n; ++i)
        o[i] = static_cast<std::uint8_t>(cur[i] - ((cur[i - b] + prev[i]) >> 1));
      return;
    case Filter::paeth:
      for (std::size_t i = 0; i < b; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      for (std::size_t i = b; i < n; ++i)
        o[i] = static_cast<std::uint8_t>(cur[i] - paeth_predictor(cur[i - b], prev[i], prev[i - b]));
      return;
  }
}

inline std::uint32_t magnitude(int residual) {
  return static_cast<std::uint32_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(residual))));
}

// The filter whose residuals have the smallest sum of magnitudes (as signed bytes): the
// usual heuristic, all five sums computed in one branch-free pass over the row.
Filter best_filter(const std::uint8_t* cur, const std::uint8_t* prev, int bpp, std::size_t n) {
  // A row holds at most 2^31 samples of magnitude ≤ 128: 32-bit sums of a row cannot
  // overflow for any image this library allocates per row.
  std::uint32_t none_sum = 0, sub_sum = 0, up_sum = 0, average_sum = 0, paeth_sum = 0;
  const std::size_t b = std::min(static_cast<std::size_t>(bpp), n);
  for (std::size_t i = 0; i < b; ++i) {
    const int x = cur[i], up = prev[i];
    none_sum += magnitude(x);
    sub_sum += magnitude(x);
    up_sum += magnitude(x - up);
    average_sum += magnitude(x - (up >> 1));
    paeth_sum += magnitude(x - up);
  }
  for (std::size_t i = b; i < n; ++i) {
    const int x = cur[i], left = cur[i - b], up = prev[i], corner = prev[i - b];
    const int predicted = paeth_predictor(left, up, corner);
    none_sum += magnitude(x);
    sub_sum += magnitude(x - left);
    up_sum += magnitude(x - up);
    average_sum += magnitude(x - ((left + up) >> 1));
    paeth_sum += magnitude(x - predicted);
  }
  const std::uint32_t sums[5] = {none_sum, sub_sum, up_sum, average_sum, paeth_sum};
  return static_cast<Filter>(std::min_element(sums, sums + 5) - sums);
}

// Rows the encoder can read: those it kept from earlier calls, followed by the block of
// the current call. Together they are contiguous.
struct RowSource {
  const std::uint8_t* kept = nullptr;
  int kept_first = 0;
  int kept_rows = 0;
  const std::uint8_t* block = nullptr;
  int block_first = 0;
  std::size_t stride = 0;
  const std::uint8_t* row(int y) const {
    if (y < kept_first + kept_rows) return kept + stride * static_cast<std::size_t>(y - kept_first);
    return block + stride * static_cast<std::size_t>(y - block_first);
  }
};

struct Shape {
  std::size_t stride = 0;
  int bands = 0;
  int height = 0;
};

// Filters row y into out (stride + 1 bytes).
void filter_image_row(const RowSource& rows, const Shape& shape, int y, const std::uint8_t* zeros,
                      std::uint8_t* out) {
  const std::uint8_t* cur = rows.row(y);
  const std::uint8_t* prev = y > 0 ? rows.row(y - 1) : zeros;
  filter_row(best_filter(cur, prev, shape.bands, shape.stride), cur, prev, shape.bands, shape.stride, out);
}

struct Strip {
  int first_row = 0;
  int end_row = 0;
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::size_t filtered_size = 0;
};

// igzip's vector code can return with the upper halves of the vector registers in use;
// the row filters, built for plain SSE2, would then run several times slower on the same
// core until the state is cleared.
void clear_upper_vector_state() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

// How a strip's deflate data ends: the stream goes on after it, or ends with it.
enum class StripEnd { more, sync, last };

/// One strip's raw deflate stream, by igzip or by zlib.
class Deflater {
 public:
  explicit Deflater(const Encoding& encoding) : m_igzip(encoding.igzip) {
    if (m_igzip) {
      isal_deflate_init(&m_fast);
      m_level_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
      m_fast.level = 1;
      m_fast.level_buf = m_level_buffer.get();
      m_fast.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
      m_fast.gzip_flag = IGZIP_DEFLATE;
    } else if (deflateInit2(&m_zlib, encoding.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ImageError("Not enough memory to compress a PNG image");
    }
  }
  ~Deflater() {
    if (!m_igzip) deflateEnd(&m_zlib);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void set_dictionary(const std::uint8_t* data, std::size_t size) {
    if (m_igzip)
      isal_deflate_set_dict(&m_fast, const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size));
    else
      deflateSetDictionary(&m_zlib, data, static_cast<uInt>(size));
  }

  /// Deflates `size` bytes onto `out` (grown as needed); `end` says whether the stream is
  /// flushed to a byte boundary or finished after them.
  void feed(const std::uint8_t* data, std::size_t size, StripEnd end, std::vector<std::uint8_t>& out) {
    if (m_igzip) {
      m_fast.next_in = const_cast<std::uint8_t*>(data);
      m_fast.avail_in = static_cast<std::uint32_t>(size);
      m_fast.flush = end == StripEnd::sync ? SYNC_FLUSH : NO_FLUSH;
      m_fast.end_of_stream = end == StripEnd::last ? 1 : 0;
    } else {
      m_zlib.next_in = const_cast<Bytef*>(data);
      m_zlib.avail_in = static_cast<uInt>(size);
    }
    for (bool done = false; !done;) {
      if (out.size() - m_used < 1024) out.resize(std::max<std::size_t>(out.size() * 2, 1 << 16));
      const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(out.size() - m_used, 1u << 30));
      std::uint32_t left = room;
      done = m_igzip ? step_igzip(out.data() + m_used, left, end) : step_zlib(out.data() + m_used, left, end);
      m_used += room - left;
    }
  }

  std::size_t used() const { return m_used; }

 private:
  // One call of either library into `room` bytes at `out` (`room` becomes the bytes left);
  // true once everything asked for is out. Both have flushed all they were asked to once
  // the input is taken and room is left over.
  bool step_igzip(std::uint8_t* out, std::uint32_t& room, StripEnd end) {
    m_fast.next_out = out;
    m_fast.avail_out = room;
    const int status = isal_deflate(&m_fast);
    clear_upper_vector_state();
    if (status != COMP_OK) throw ImageError("PNG compression failed");
    room = m_fast.avail_out;
    return m_fast.avail_in == 0 && room != 0 &&
           (end != StripEnd::last || m_fast.internal_state.state == ZSTATE_END);
  }

  bool step_zlib(std::uint8_t* out, std::uint32_t& room, StripEnd end) {
    m_zlib.next_out = out;
    m_zlib.avail_out = room;
    const int flush = end == StripEnd::more ? Z_NO_FLUSH : end == StripEnd::sync ? Z_SYNC_FLUSH : Z_FINISH;
    const int status = deflate(&m_zlib, flush);
    if (status == Z_STREAM_ERROR) throw ImageError("PNG compression failed");
    room = m_zlib.avail_out;
    return status == Z_STREAM_END || (m_zlib.avail_in == 0 && room != 0);
  }

  bool m_igzip;
  isal_zstream m_fast{};
  std::unique_ptr<std::uint8_t[]> m_level_buffer;
  z_stream m_zlib{};
  std::size_t m_used = 0;
};

/// Rows of the dictionary a strip is primed with, at most (see deflate_strip).
int dictionary_rows(std::size_t row_bytes) {
  return static_cast<int>((deflate_window + row_bytes - 1) / row_bytes);
}

void deflate_strip(const RowSource& rows, const Shape& shape, const Encoding& encoding, Strip& strip) {
  const std::size_t row_bytes = shape.stride + 1;
  const std::vector<std::uint8_t> zeros(shape.stride, 0);
  Deflater deflater(encoding);

  // The dictionary: the last 32 KB of filtered data before this strip.
  if (strip.first_row > 0) {
    const int count = std::min(dictionary_rows(row_bytes), strip.first_row);
    std::vector<std::uint8_t> before(row_bytes * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      filter_image_row(rows, shape, strip.first_row - count + i, zeros.data(), before.data() + row_bytes * i);
    const std::size_t size = std::min(before.size(), deflate_window);
    deflater.set_dictionary(before.data() + before.size() - size, size);
  }

  const bool last = strip.end_row == shape.height;
  const std::size_t rows_per_feed = std::max<std::size_t>(1, feed_bytes / row_bytes);
  std::vector<std::uint8_t> buffer(row_bytes * rows_per_feed);
  strip.deflated.resize(row_bytes * static_cast<std::size_t>(strip.end_row - strip.first_row) / 4 + 4096);
  for (int y = strip.first_row; y < strip.end_row;) {
    const int count = static_cast<int>(std::min<std::size_t>(rows_per_feed, static_cast<std::size_t>(strip.end_row - y)));
    for (int i = 0; i < count; ++i)
      filter_image_row(rows, shape, y + i, zeros.data(), buffer.data() + row_bytes * i);
    const std::size_t size = row_bytes * static_cast<std::size_t>(count);
    strip.adler = adler32_z(strip.adler, buffer.data(), size);
    strip.filtered_size += size;
    y += count;
    const StripEnd end = y < strip.end_row ? StripEnd::more : last ? StripEnd::last : StripEnd::sync;
    deflater.feed(buffer.data(), size, end, strip.deflated);
  }
  strip.deflated.resize(deflater.used());
}

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// One chunk whose data is the concatenation of `parts`.
void write_chunk(TempFile& out, const char type[4],
                 std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
  std::size_t length = 0;
  for (const auto& part : parts) length += part.second;
  if (length > 0x7fffffffu) throw ImageError("PNG chunk too large");
  std::uint8_t head[8];
  put32(head, static_cast<std::uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32_z(0, head + 4, 4);
  out.write(head, 8);
  for (const auto& part : parts) {
    crc = crc32_z(crc, part.first, part.second);
    out.write(part.first, part.second);
  }
  std::uint8_t tail[4];
  put32(tail, static_cast<std::uint32_t>(crc));
  out.write(tail, 4);
}

Encoding encoding_for(const TempFile& out, int compression) {
  if (compression < -1 || compression > 9)
    fail_write(out.destination(), "PNG compression level must be -1 to 9, not " + std::to_string(compression));
  // The fast default: igzip level 1. After adaptive filtering, photographs and interlaced
  // prints leave little for zlib's slower levels to find (a few percent of size); flat
  // areas and repeated rows still shrink to almost nothing. See bench/codec_bench.cpp.
  if (compression < 0) return Encoding{};
  return Encoding{false, compression};
}

// iCCP: a keyword, its terminating zero, compression method 0 and the zlib-compressed
// profile.
void write_iccp(TempFile& out, const IccProfile& profile) {
  static constexpr std::uint8_t head[] = {'I', 'C', 'C', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
  uLongf size = compressBound(static_cast<uLong>(profile.bytes.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, profile.bytes.data(), static_cast<uLong>(profile.bytes.size()), 9) !=
      Z_OK)
    throw ImageError("Not enough memory to compress a colour profile");
  write_chunk(out, "iCCP", {{head, sizeof head}, {packed.data(), size}});
}

// tEXt: the keyword, its terminating zero and the text.
void write_text(TempFile& out, const ImageText& record) {
  static constexpr std::uint8_t zero = 0;
  write_chunk(out, "tEXt",
              {{reinterpret_cast<const std::uint8_t*>(record.key.data()), record.key.size()},
               {&zero, 1},
               {reinterpret_cast<const std::uint8_t*>(record.value.data()), record.value.size()}});
}

/// The PNG encoder. Strips are cut from the image's rows as they arrive and deflated as
/// soon as they are complete, a batch at a time in parallel; only the rows a later strip
/// still reads (its own, and those its first rows are filtered against and primed with)
/// are kept between calls.
class PngEncoder final : public RowEncoder {
 public:
  PngEncoder(TempFile& out, int width, int height, Mode mode, const std::optional<Resolution>& resolution,
             const WriteOptions& options)
      : m_out(out), m_encoding(encoding_for(out, options.png_compression)) {
    m_shape.bands = imaging::bands(mode);
    m_shape.stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(m_shape.bands);
    m_shape.height = height;
    const std::size_t row_bytes = m_shape.stride + 1;
    m_rows_per_strip = static_cast<int>(std::max(min_strip_rows, strip_bytes / row_bytes));
    m_strip_count = (height + m_rows_per_strip - 1) / m_rows_per_strip;
    m_history = dictionary_rows(row_bytes) + 1;

    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, 8);
    std::uint8_t ihdr[13];
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr + 4, static_cast<std::uint32_t>(height));
    ihdr[8] = 8;  // bits per sample
    ihdr[9] = mode == Mode::L ? 0 : mode == Mode::RGB ? 2 : 6;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
    write_chunk(out, "IHDR", {{ihdr, 13}});
    if (const IccProfile* profile = profile_to_write(options, mode)) write_iccp(out, *profile);
    if (resolution) {
      // Dots per inch to whole pixels per metre, nearest (ties to even).
      const double x = std::nearbyint(resolution->x_dpi * 10000.0 / 254.0);
      const double y = std::nearbyint(resolution->y_dpi * 10000.0 / 254.0);
      if (x < 1 || y < 1 || x > 0x7fffffff || y > 0x7fffffff)
        fail_write(out.destination(), "resolution out of the range a PNG file can hold");
      std::uint8_t phys[9];
      put32(phys, static_cast<std::uint32_t>(x));
      put32(phys + 4, static_cast<std::uint32_t>(y));
      phys[8] = 1;  // unit: metre
      write_chunk(out, "pHYs", {{phys, 9}});
    }
    for (const ImageText& record : options.text) write_text(out, record);

    // zlib header: 32 KB window, deflate; the level hint is informational (as zlib sets it).
    const int hint = m_encoding.igzip || m_encoding.level <= 1 ? 0
                     : m_encoding.level <= 5                               ? 1
                     : m_encoding.level == 6                               ? 2
                                                                           : 3;
    m_zlib_header[0] = 0x78;
    m_zlib_header[1] = static_cast<std::uint8_t>(hint << 6);
    m_zlib_header[1] =
        static_cast<std::uint8_t>(m_zlib_header[1] + 31 - (0x78 * 256 + m_zlib_header[1]) % 31);
  }

  void rows(const std::uint8_t* data, int count) override {
    const RowSource source{m_kept.data(), m_kept_first, m_received - m_kept_first,
                           data,          m_received,   m_shape.stride};
    const int available = m_received + count;
    int complete = m_next_strip;
    while (complete < m_strip_count && strip_end(complete) <= available) ++complete;
    deflate_strips(source, complete);
    const int block_first = m_received;
    m_received = available;
    keep_rows(data, block_first);
  }

  void finish() override { write_chunk(m_out, "IEND", {}); }

 private:
  int strip_end(int strip) const { return std::min(m_shape.height, (strip + 1) * m_rows_per_strip); }

  // Deflates strips m_next_strip .. end - 1 (all their rows are in `source`), a batch of
  // a few per thread at a time, and writes each as one IDAT chunk.
  void deflate_strips(const RowSource& source, int end) {
    const int batch = std::max(2, 2 * thread_count());
    std::vector<Strip> strips;
    while (m_next_strip < end) {
      const int count = std::min(batch, end - m_next_strip);
      strips.assign(static_cast<std::size_t>(count), Strip{});
      for (int i = 0; i < count; ++i) {
        strips[i].first_row = (m_next_strip + i) * m_rows_per_strip;
        strips[i].end_row = strip_end(m_next_strip + i);
      }
      parallel_for(0, count, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
        for (auto i = b; i < e; ++i)
          deflate_strip(source, m_shape, m_encoding, strips[static_cast<std::size_t>(i)]);
      });
      for (const Strip& strip : strips) {
        m_adler = adler32_combine(m_adler, strip.adler, static_cast<z_off_t>(strip.filtered_size));
        const bool first_strip = strip.first_row == 0;
        const bool last_strip = strip.end_row == m_shape.height;
        std::uint8_t trailer[4];
        put32(trailer, static_cast<std::uint32_t>(m_adler));
        write_chunk(m_out, "IDAT",
                    {{m_zlib_header, first_strip ? 2u : 0u},
                     {strip.deflated.data(), strip.deflated.size()},
                     {trailer, last_strip ? 4u : 0u}});
      }
      m_next_strip += count;
    }
  }

  // Keeps the rows the next strips still read: from the history before the next strip to
  // the last row received. Rows already kept stay where they are; the ones no strip reads
  // any more are dropped from the front.
  void keep_rows(const std::uint8_t* block, int block_first) {
    const int from = m_next_strip < m_strip_count
                         ? std::max(0, std::min(m_next_strip * m_rows_per_strip - m_history, m_received))
                         : m_received;
    const int kept_end = m_kept_first + static_cast<int>(m_kept.size() / m_shape.stride);
    if (from >= kept_end) {
      m_kept.clear();
    } else if (from > m_kept_first) {
      m_kept.erase(m_kept.begin(),
                   m_kept.begin() + static_cast<std::ptrdiff_t>(m_shape.stride) * (from - m_kept_first));
    }
    const int append_from = std::max(from, block_first);
    m_kept.insert(m_kept.end(), block + m_shape.stride * static_cast<std::size_t>(append_from - block_first),
                  block + m_shape.stride * static_cast<std::size_t>(m_received - block_first));
    m_kept_first = from;
  }

  TempFile& m_out;
  Encoding m_encoding;
  Shape m_shape;
  int m_rows_per_strip = 1;
  int m_strip_count = 0;
  int m_history = 1;                 // rows before a strip that it reads
  int m_next_strip = 0;              // first strip not yet written
  int m_received = 0;                // rows handed over so far
  std::vector<std::uint8_t> m_kept;  // rows m_kept_first .. m_received - 1
  int m_kept_first = 0;
  std::uint8_t m_zlib_header[2] = {};
  uLong m_adler = 1;
};

}  // namespace

std::unique_ptr<RowEncoder> png_encoder(TempFile& out, int width, int height, Mode mode,
                                        const std::optional<Resolution>& resolution,
                                        const WriteOptions& options) {
  return std::make_unique<PngEncoder>(out, width, height, mode, resolution, options);
}

}  // namespace imaging::detail
