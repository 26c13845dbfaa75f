// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling benchmarks on print-sized inputs. Compare the medians with the reference
// imaging library on the same resize (bench/compare_resize.sh does it end to end):
//   ./dev bench --benchmark_filter=Resize --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
// PeakMemory runs one resize in a new process and reports its peak resident memory beyond
// the input and the output, as a share of input + output (target: at most 0.10).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "imaging/parallel.h"
#include "imaging/resample/resample.h"

namespace {

using imaging::Filter;
using imaging::Image;
using imaging::Mode;

Image test_image(int width, int height, Mode mode) {
  Image image = Image::uninitialized(width, height, mode);
  // Smooth content with some noise, like a photograph; the kernels do not care, but the
  // memory is touched, as a decoded file would be.
  const std::size_t stride = image.stride();
  const int bands = image.bands();
  std::uint32_t noise = 2463534242u;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.row(y);
    for (std::size_t i = 0; i < stride; ++i) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      row[i] = static_cast<std::uint8_t>((i / bands + y) / 8 + (noise & 15));
    }
  }
  return image;
}

void set_threads(benchmark::State& state, int index) {
  imaging::set_thread_count(static_cast<int>(state.range(index)));
}

void BM_Resize_3000x2000_RGB_to_472x2000(benchmark::State& state) {
  static const Image input = test_image(3000, 2000, Mode::RGB);
  const auto filter = static_cast<Filter>(state.range(0));
  set_threads(state, 1);
  for (auto _ : state) benchmark::DoNotOptimize(imaging::resize(input, 472, 2000, filter));
  imaging::set_thread_count(0);
}
BENCHMARK(BM_Resize_3000x2000_RGB_to_472x2000)
    ->ArgNames({"filter", "threads"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {2, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Both passes (the Resize tool on a sequence): the vertical pass reads the ring of rows.
void BM_Resize_3000x2000_RGB_to_1500x1000(benchmark::State& state) {
  static const Image input = test_image(3000, 2000, Mode::RGB);
  set_threads(state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(imaging::resize(input, 1500, 1000, Filter::Bicubic));
  imaging::set_thread_count(0);
}
BENCHMARK(BM_Resize_3000x2000_RGB_to_1500x1000)->ArgName("threads")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The centred calibration's case: a half print widened by 0.75.
void BM_Resize_4200x1063_L_by_0_75(benchmark::State& state) {
  static const Image input = test_image(4200, 1063, Mode::L);
  set_threads(state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(imaging::resize(input, 3150, 1063, Filter::Bicubic));
  imaging::set_thread_count(0);
}
BENCHMARK(BM_Resize_4200x1063_L_by_0_75)->ArgName("threads")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeWidthPadded_4200x1063_L_by_0_75(benchmark::State& state) {
  static const Image input = test_image(2100, 1063, Mode::L);
  set_threads(state, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(imaging::resize_width_padded(input, 4200, 3150, 1575, Filter::Bicubic, 255));
  imaging::set_thread_count(0);
}
BENCHMARK(BM_ResizeWidthPadded_4200x1063_L_by_0_75)->ArgName("threads")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resize_8000x6000_RGB_to_6000x6000(benchmark::State& state) {
  static const Image input = test_image(8000, 6000, Mode::RGB);
  set_threads(state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(imaging::resize(input, 6000, 6000, Filter::Bicubic));
  imaging::set_thread_count(0);
}
BENCHMARK(BM_Resize_8000x6000_RGB_to_6000x6000)->ArgName("threads")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One resize in this fresh process; prints (peak − before − output) / (input + output).
int measure_peak_memory(char** sizes) {
  const Image input = test_image(std::atoi(sizes[0]), std::atoi(sizes[1]), Mode::RGB);
  const long before = peak_kib();
  const Image output = imaging::resize(input, std::atoi(sizes[2]), std::atoi(sizes[3]), Filter::Lanczos);
  const double output_kib = static_cast<double>(output.byte_size()) / 1024;
  const double input_kib = static_cast<double>(input.byte_size()) / 1024;
  std::printf("%.4f\n", (static_cast<double>(peak_kib() - before) - output_kib) / (input_kib + output_kib));
  return 0;
}

// Peak memory of one resize, measured in a new process (a pool of threads does not survive fork):
// the share of input + output that the resize needs beyond its output.
void BM_PeakMemory(benchmark::State& state) {
  std::error_code error;
  std::string command = std::filesystem::read_symlink("/proc/self/exe", error).string() + " --peak-memory";
  for (int i = 0; i < 4; ++i) command += " " + std::to_string(state.range(i));
  double extra = 0;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf", &extra) != 1) state.SkipWithError("measuring process failed");
    if (child) pclose(child);
  }
  state.counters["extra_share"] = extra;
}
BENCHMARK(BM_PeakMemory)
    ->ArgNames({"in_w", "in_h", "out_w", "out_h"})
    ->Args({8000, 6000, 6000, 6000})
    ->Args({8000, 6000, 6000, 4000})
    ->Args({6000, 4000, 9000, 7000})
    ->Args({8000, 6000, 500, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--peak-memory") == 0) return measure_peak_memory(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
