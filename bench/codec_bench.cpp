// SPDX-License-Identifier: GPL-3.0-or-later
// Codecs on full-size pictures: saving a 7416 × 2120 RGB interlaced print as PNG (the
// default fast writer, and zlib level 6 with adaptive filters for comparison), reading it
// back (and as TIFF), and reading and writing one 3000 × 2000 view (about 6 MB as PNG).
//
// zlib against libdeflate, on the view's PNG data:
// - reading: the whole-buffer path (libdeflate, our unfilter) against libpng row by row
//   (zlib), and the two inflaters alone on the view's compressed data;
// - writing: the writer's 512 KB strips deflated by zlib (run-length, level 1, each primed
//   with the 32 KB before it and ended by a sync flush, so they join into one stream), by
//   ISA-L's igzip at level 1 (the same flush and dictionary; what the writer uses) and by
//   libdeflate at level 1 (whole buffers only: its strips cannot be joined, as it can
//   neither flush without ending the stream nor take a preset dictionary).
// igzip's inflater is timed beside libdeflate's too.
//
// The print is made here as an interlacer would make it: twelve smooth views of one scene
// (a lit background, soft discs at different depths that shift from view to view, and a
// fine photographic texture), one column of each view side by side under each lens. Set
// KORVANE_BENCH_PRINT=<file.png> to also write the print there, for
// bench/compare_png_save.sh.
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_views.h"
#include "imaging/io/codec.h"
#include "imaging/io/codec_detail.h"

namespace {

using imaging::Image;
using imaging::ImageFile;
using imaging::Mode;

Image make_print(int width, int height, int views) {
  const int lenses = width / views;
  Image print(width, height, Mode::RGB);
  Image view(lenses, height, Mode::RGB);
  for (int v = 0; v < views; ++v) {
    bench::render_view(view, v - (views - 1) / 2.0);
    // Under each lens the views run right to left.
    const int column = views - 1 - v;
    for (int y = 0; y < height; ++y)
      for (int l = 0; l < lenses; ++l)
        std::copy_n(view.pixel(l, y), 3, print.pixel(l * views + column, y));
  }
  return print;
}

const Image& print_image() {
  static const Image print = [] {
    Image image = make_print(7416, 2120, 12);
    if (const char* path = std::getenv("KORVANE_BENCH_PRINT"))
      imaging::write_image(path, image, imaging::Resolution{720, 720});
    return image;
  }();
  return print;
}

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(::getpid()) + "-" + name);
}

void encode(benchmark::State& state, const Image& image, int level) {
  const auto path = scratch("encode.png");
  imaging::WriteOptions options;
  options.png_compression = level;
  for (auto _ : state) imaging::write_image(path, image, imaging::Resolution{720, 720}, options);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.byte_size()));
  std::filesystem::remove(path);
}

void BM_PngEncodePrint(benchmark::State& state) { encode(state, print_image(), -1); }
BENCHMARK(BM_PngEncodePrint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

void BM_PngEncodePrintLevel6(benchmark::State& state) { encode(state, print_image(), 6); }
BENCHMARK(BM_PngEncodePrintLevel6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

template <class Read>
void decode(benchmark::State& state, const Image& image, const std::string& name, Read&& read) {
  const auto path = scratch(name);
  imaging::write_image(path, image);
  for (auto _ : state) benchmark::DoNotOptimize(read(path));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.byte_size()));
  std::filesystem::remove(path);
}

ImageFile read_any(const std::filesystem::path& path) { return imaging::read_image(path); }

void BM_PngDecodePrint(benchmark::State& state) { decode(state, print_image(), "print.png", read_any); }
BENCHMARK(BM_PngDecodePrint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The print as the TIFF writer stores it (uncompressed strips): the reader's common case.
void BM_TiffDecodePrint(benchmark::State& state) { decode(state, print_image(), "print.tif", read_any); }
BENCHMARK(BM_TiffDecodePrint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

const Image& view_image() {
  static const Image view = bench::camera_view(0);
  return view;
}

void BM_PngDecodeView(benchmark::State& state) { decode(state, view_image(), "view.png", read_any); }
BENCHMARK(BM_PngDecodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_PngDecodeViewLibpng(benchmark::State& state) {
  decode(state, view_image(), "view.png", [](const std::filesystem::path& path) {
    return imaging::detail::read_png(path, imaging::detail::PngDecoding::row_by_row);
  });
}
BENCHMARK(BM_PngDecodeViewLibpng)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

/// The view as our writer stores it: its zlib stream (IDAT data) and the filtered rows.
struct ViewStream {
  std::vector<std::uint8_t> compressed, filtered;
};

const ViewStream& view_stream() {
  static const ViewStream stream = [] {
    const auto path = scratch("stream.png");
    imaging::write_image(path, view_image());
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    ViewStream s;
    for (std::size_t at = 8; at + 12 <= file.size();) {
      const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                 std::size_t{file[at + 2]} << 8 | file[at + 3];
      if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
        s.compressed.insert(s.compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                            file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      at += length + 12;
    }
    s.filtered.resize(view_image().byte_size() + static_cast<std::size_t>(view_image().height()));
    uLongf size = s.filtered.size();
    if (uncompress(s.filtered.data(), &size, s.compressed.data(), s.compressed.size()) != Z_OK) std::abort();
    return s;
  }();
  return stream;
}

void BM_InflateViewZlib(benchmark::State& state) {
  const ViewStream& s = view_stream();
  std::vector<std::uint8_t> out(s.filtered.size());
  for (auto _ : state) {
    uLongf size = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &size, s.compressed.data(), s.compressed.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_InflateViewZlib)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_InflateViewLibdeflate(benchmark::State& state) {
  const ViewStream& s = view_stream();
  std::vector<std::uint8_t> out(s.filtered.size());
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  for (auto _ : state)
    benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater, s.compressed.data(), s.compressed.size(),
                                                        out.data(), out.size(), nullptr));
  libdeflate_free_decompressor(inflater);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_InflateViewLibdeflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_InflateViewIgzip(benchmark::State& state) {
  const ViewStream& s = view_stream();
  std::vector<std::uint8_t> out(s.filtered.size());
  for (auto _ : state) {
    inflate_state inflater;
    isal_inflate_init(&inflater);
    inflater.crc_flag = ISAL_ZLIB;
    inflater.next_in = const_cast<std::uint8_t*>(s.compressed.data());
    inflater.avail_in = static_cast<std::uint32_t>(s.compressed.size());
    inflater.next_out = out.data();
    inflater.avail_out = static_cast<std::uint32_t>(out.size());
    benchmark::DoNotOptimize(isal_inflate(&inflater));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_InflateViewIgzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

constexpr std::size_t strip_bytes = std::size_t{1} << 19;

/// Deflates the view's filtered rows strip by strip on one thread with `deflate_strip`,
/// which returns the compressed size; reports the total in MB.
template <class DeflateStrip>
void deflate_strips(benchmark::State& state, DeflateStrip&& deflate_strip) {
  const std::vector<std::uint8_t>& data = view_stream().filtered;
  std::vector<std::uint8_t> out(2 * strip_bytes);
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (std::size_t at = 0; at < data.size(); at += strip_bytes)
      total += deflate_strip(data.data(), at, std::min(strip_bytes, data.size() - at), out);
  }
  state.counters["MB"] = static_cast<double>(total) / 1e6;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void BM_DeflateStripsZlib(benchmark::State& state) {
  deflate_strips(
      state, [](const std::uint8_t* data, std::size_t at, std::size_t size, std::vector<std::uint8_t>& out) {
        z_stream z{};
        deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE);
        if (at > 0) deflateSetDictionary(&z, data + at - 32768, 32768);
        z.next_in = const_cast<Bytef*>(data + at);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_SYNC_FLUSH);
        const std::size_t written = out.size() - z.avail_out;
        deflateEnd(&z);
        return written;
      });
}
BENCHMARK(BM_DeflateStripsZlib)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_DeflateStripsIgzip(benchmark::State& state) {
  std::vector<std::uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
  deflate_strips(
      state, [&](const std::uint8_t* data, std::size_t at, std::size_t size, std::vector<std::uint8_t>& out) {
        isal_zstream z;
        isal_deflate_init(&z);
        z.level = 1;
        z.level_buf = level_buffer.data();
        z.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
        z.flush = SYNC_FLUSH;
        if (at > 0) isal_deflate_set_dict(&z, const_cast<std::uint8_t*>(data + at - 32768), 32768);
        z.next_in = const_cast<std::uint8_t*>(data + at);
        z.avail_in = static_cast<std::uint32_t>(size);
        z.next_out = out.data();
        z.avail_out = static_cast<std::uint32_t>(out.size());
        isal_deflate(&z);
        return out.size() - z.avail_out;
      });
}
BENCHMARK(BM_DeflateStripsIgzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_DeflateStripsLibdeflate(benchmark::State& state) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  deflate_strips(
      state, [&](const std::uint8_t* data, std::size_t at, std::size_t size, std::vector<std::uint8_t>& out) {
        return libdeflate_deflate_compress(deflater, data + at, size, out.data(), out.size());
      });
  libdeflate_free_compressor(deflater);
}
BENCHMARK(BM_DeflateStripsLibdeflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_PngEncodeView(benchmark::State& state) { encode(state, view_image(), -1); }
BENCHMARK(BM_PngEncodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_JpegDecodeView(benchmark::State& state) { decode(state, view_image(), "view.jpg", read_any); }
BENCHMARK(BM_JpegDecodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
