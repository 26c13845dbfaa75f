// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic alignment of 24 views of 3000 × 2000 pixels.
//   ./dev bench --benchmark_filter=Align
// The views are rendered from a continuous photograph-like scene (tests/support/
// drifted_views.h: textures over five octaves, soft-edged objects, sensor noise of 2 grey
// levels), so the true transform of every view is known exactly:
// - similarity/: view 13, the main view, as it is; every other view drifted by a
//   similarity (shift up to 40 pixels, turn up to 2 degrees, scale up to 2 %).
// - parallax/: a 3D scene: a picture-plane layer moving 2 pixels per view, a background
//   moving −1, an object in front of the plane moving 5 (it hides part of the region), and
//   a vertical drift of up to 3 pixels per view.
// Each folder has truth.json: per view the matrix that sends its pixels into the main
// view's (for parallax/, the picture plane's), and the region to align on.
// BM_EstimateSimilarity times the estimates of all 24 views held in memory (the views are
// rendered first, which takes a few minutes). With $KORVANE_BENCH_ALIGN_DIR set, the
// folders are written there once and kept, for bench/compare_align.sh; the program then
// exits without timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../tests/support/drifted_views.h"
#include "bench_views.h"
#include "imaging/io/codec.h"
#include "lenticular/imageedit/align.h"

namespace {

namespace fs = std::filesystem;
using imaging::Matrix3;

constexpr int view_count = 24, main_index = 12;
constexpr int width = 3000, height = 2000;
constexpr double noise = 2;
// Supersampling of the rendering: 2 × 2 points per pixel keeps the 48 views to minutes.
constexpr int samples = 2;

double spread(int j, std::uint64_t seed) { return 2 * test_support::hash_unit(j, 0, seed) - 1; }

/// View j's drift: the similarity that sends its pixels into the main view's.
Matrix3 similarity_truth(int j) {
  if (j == main_index) return imaging::identity_matrix();
  return test_support::similarity_about(width / 2.0, height / 2.0, 1 + 0.02 * spread(j, 1), 2 * spread(j, 2),
                                        40 * spread(j, 3), 40 * spread(j, 4));
}

const std::vector<test_support::DepthLayer> layers = {
    {1100, 800, 1600, 1300, 5, 41},      // in front of the plane, inside the region
    {600, 400, 2400, 1600, 2, 42},       // the picture plane
    {-1e9, -1e9, 1e9, 1e9, -1, 43},      // the background
};
const imaging::Box parallax_region{700, 500, 2300, 1500};

double vertical_drift(int j) { return j == main_index ? 0 : 3 * spread(j, 5); }

/// The picture plane's transform in view j: its points come back by the plane's parallax
/// and the drift.
Matrix3 parallax_truth(int j) {
  return {{{1, 0, -layers[1].depth * (j - main_index)}, {0, 1, -vertical_drift(j)}, {0, 0, 1}}};
}

imaging::Image similarity_view(int j) {
  return test_support::photo_view(width, height, similarity_truth(j), noise, static_cast<std::uint64_t>(j) + 1, 7,
                                  samples);
}

imaging::Image parallax_view(int j) {
  return test_support::layered_view(width, height, layers, j - main_index, vertical_drift(j), noise,
                                    static_cast<std::uint64_t>(j) + 1, samples);
}

void write_truth(const fs::path& folder, Matrix3 (*truth)(int), const imaging::Box& region) {
  nlohmann::ordered_json json;
  json["main"] = main_index + 1;
  json["region"] = {region.left, region.top, region.width(), region.height()};
  json["matrices"] = nlohmann::json::array();
  for (int j = 0; j < view_count; ++j) json["matrices"].push_back(truth(j));
  std::ofstream(folder / "truth.json") << json.dump(1) << "\n";
}

void write_folders(const fs::path& root) {
  const auto write = [](const fs::path& folder, imaging::Image (*view)(int)) {
    fs::create_directories(folder);
    for (int j = 0; j < view_count; ++j)
      if (!fs::exists(bench::view_file(folder, j))) imaging::write_image(bench::view_file(folder, j), view(j));
  };
  write(root / "similarity", similarity_view);
  write_truth(root / "similarity", similarity_truth, {0, 0, width, height});
  write(root / "parallax", parallax_view);
  write_truth(root / "parallax", parallax_truth, parallax_region);
}

void BM_EstimateSimilarity(benchmark::State& state) {
  static const imaging::Sequence views = [] {
    imaging::Sequence v;
    for (int j = 0; j < view_count; ++j) v.push_back(similarity_view(j));
    return v;
  }();
  lenticular::AlignSettings settings;
  double worst = 0;
  for (auto _ : state) {
    const auto alignments = lenticular::estimate_alignments(
        views.size(), [](std::size_t i) { return views[i].share(); }, width, height, settings, {});
    lenticular::check_alignments(alignments);
    for (int j = 0; j < view_count; ++j)
      worst = std::max(worst, test_support::corner_error(alignments[static_cast<std::size_t>(j)].matrix,
                                                         similarity_truth(j), width, height));
  }
  state.counters["worst_corner_error_px"] = worst;
}
BENCHMARK(BM_EstimateSimilarity)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  if (const char* keep = std::getenv("KORVANE_BENCH_ALIGN_DIR")) {
    write_folders(keep);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
