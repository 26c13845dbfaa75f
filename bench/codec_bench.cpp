// SPDX-License-Identifier: GPL-3.0-or-later
// Codecs on full-size pictures: saving a 7416 × 2120 RGB interlaced print as PNG (the
// default fast writer, and zlib level 6 with adaptive filters for comparison), reading it
// back, and reading and writing one 3000 × 2000 view.
//
// The print is made here as an interlacer would make it: twelve smooth views of one scene
// (a lit background, soft discs at different depths that shift from view to view, and a
// fine photographic texture), one column of each view side by side under each lens. Set
// KORVANE_BENCH_PRINT=<file.png> to also write the print there, for
// bench/compare_png_save.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "imaging/io/codec.h"
#include "imaging/parallel.h"

namespace {

using imaging::Image;
using imaging::Mode;

struct Disc {
  double x, y, radius, depth;  // depth: parallax in pixels per view step
  double r, g, b;
};

// Smooth random values on a lattice of `scale` pixels, bilinearly interpolated: -1..1.
double lattice(std::int64_t i, std::int64_t j) {
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

double value_noise(double x, double y, double scale) {
  const double u = x / scale, v = y / scale;
  const double fu = std::floor(u), fv = std::floor(v);
  const double a = u - fu, b = v - fv;
  const auto i = static_cast<std::int64_t>(fu), j = static_cast<std::int64_t>(fv);
  return (1 - b) * ((1 - a) * lattice(i, j) + a * lattice(i + 1, j)) + b * ((1 - a) * lattice(i, j + 1) + a * lattice(i + 1, j + 1));
}

// One view of the scene, `step` views away from the centre.
void render_view(Image& view, double step) {
  static constexpr Disc discs[] = {
      {150, 600, 120, -2.0, 220, 60, 40}, {330, 1100, 200, 0.0, 40, 150, 210},
      {460, 1600, 90, 1.5, 250, 220, 90}, {250, 1800, 150, 3.0, 90, 200, 120},
  };
  imaging::parallel_for(0, view.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      std::uint8_t* p = view.row(static_cast<int>(y));
      for (int x = 0; x < view.width(); ++x, p += 3) {
        const double fy = static_cast<double>(y);
        double rgb[3] = {70 + 0.06 * x + 0.03 * fy, 90 + 0.05 * fy, 140 - 0.04 * x + 0.01 * fy};
        for (const Disc& d : discs) {
          const double dx = x - (d.x + d.depth * step), dy = fy - d.y;
          const double edge = std::clamp((d.radius - std::sqrt(dx * dx + dy * dy)) / 6.0, 0.0, 1.0);
          const double shade = 0.75 + 0.25 * (dy / d.radius);
          rgb[0] += edge * (d.r * shade - rgb[0]);
          rgb[1] += edge * (d.g * shade - rgb[1]);
          rgb[2] += edge * (d.b * shade - rgb[2]);
        }
        // Texture of a photographed surface at two scales, shifting with the background,
        // and a little sensor grain.
        const double u = x + 0.5 * step;
        const double texture = 5.0 * value_noise(u, fy, 3.0) + 4.0 * value_noise(u, fy, 11.0) +
                               1.5 * lattice(x * 7919 + static_cast<std::int64_t>(step * 2), static_cast<std::int64_t>(y));
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] + texture, 0.0, 255.0));
      }
    }
  });
}

Image make_print(int width, int height, int views) {
  const int lenses = width / views;
  Image print(width, height, Mode::RGB);
  Image view(lenses, height, Mode::RGB);
  for (int v = 0; v < views; ++v) {
    render_view(view, v - (views - 1) / 2.0);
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

void decode(benchmark::State& state, const Image& image, const std::string& name) {
  const auto path = scratch(name);
  imaging::write_image(path, image);
  for (auto _ : state) benchmark::DoNotOptimize(imaging::read_image(path));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.byte_size()));
  std::filesystem::remove(path);
}

void BM_PngDecodePrint(benchmark::State& state) { decode(state, print_image(), "print.png"); }
BENCHMARK(BM_PngDecodePrint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

const Image& view_image() {
  static const Image view = [] {
    Image image(3000, 2000, Mode::RGB);
    render_view(image, 0);
    return image;
  }();
  return view;
}

void BM_PngDecodeView(benchmark::State& state) { decode(state, view_image(), "view.png"); }
BENCHMARK(BM_PngDecodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_PngEncodeView(benchmark::State& state) { encode(state, view_image(), -1); }
BENCHMARK(BM_PngEncodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_JpegDecodeView(benchmark::State& state) { decode(state, view_image(), "view.jpg"); }
BENCHMARK(BM_JpegDecodeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
