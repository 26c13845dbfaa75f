// SPDX-License-Identifier: GPL-3.0-or-later
// The long work of the lens and printer test tools, on the largest jobs they are used for:
//   ./dev bench --benchmark_filter=Calibration --benchmark_repetitions=3
//   --benchmark_report_aggregates_only=true
// - PitchPattern1200: the pitch calibration pattern at 1200 ppi, 286 × 210 mm, pitch 40,
//   centre mode, bilinear warp: 13500 × 9921 pixels (134 megapixels).
// - PrinterPattern2400: the printer resolution pattern at 2400 ppi, pitch 40, 18 images
//   by 3: 17766 × 3186 pixels.
// - AnalyseScan2400: reading and analysing a 2400 ppi scan (TIFF) of that pattern printed
//   at 720 ppi: 17010 × 4070 pixels. The scan is written once to a temporary folder, or to
//   $KORVANE_BENCH_SCAN_DIR when set (kept there, for measuring korvane-batch itself:
//   bench/calibration_memory.sh).
// Peak memory is measured on korvane-batch runs of the same jobs by calibration_memory.sh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/calibration/printer_analysis.h"
#include "lenticular/calibration/printer_pattern.h"

namespace {

namespace fs = std::filesystem;

lenticular::PitchPatternSettings pitch_job() {
  lenticular::PitchPatternSettings s;
  s.ppi = 1200;
  s.patternw = 286;
  s.patternh = 210;
  s.center_lpi = 40;
  s.date = "01/01/2026";
  return s;
}

/// The band area of the 720 ppi pattern with a pixel of margin, as a 2400 ppi scanner
/// sees it (each printed pixel spread over 2400 / 720 scan pixels).
imaging::Image scan_2400() {
  const lenticular::PrinterPatternSettings printed{720, 40, 18, 3};
  const lenticular::PrinterPatternLayout layout = lenticular::printer_pattern_layout(printed);
  const imaging::Image print = lenticular::make_printer_pattern(printed);
  const int x0 = layout.area_offset - 1;
  const imaging::Image area =
      imaging::crop(print, {x0, x0, x0 + layout.bands.widthp + 2, x0 + layout.bands.heightp + 2});
  const double scale = 2400.0 / 720;
  return imaging::resize(area, static_cast<int>(area.width() * scale),
                         static_cast<int>(area.height() * scale), imaging::Filter::Bilinear);
}

/// The scan file, written on first use.
const fs::path& scan_file() {
  static const fs::path file = [] {
    const char* keep = std::getenv("KORVANE_BENCH_SCAN_DIR");
    const fs::path folder =
        keep ? fs::path(keep)
             : fs::temp_directory_path() / ("korvane-scan-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "scan2400.tif";
    if (!fs::exists(path)) imaging::write_image(path, scan_2400(), imaging::Resolution{2400, 2400});
    if (!keep) std::atexit([] { fs::remove_all(scan_file().parent_path()); });
    return path;
  }();
  return file;
}

void BM_CalibrationPitchPattern1200(benchmark::State& state) {
  for (auto _ : state) {
    lenticular::PitchPattern pattern = lenticular::make_pitch_pattern(pitch_job());
    benchmark::DoNotOptimize(pattern.image.data());
  }
}
BENCHMARK(BM_CalibrationPitchPattern1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_CalibrationPrinterPattern2400(benchmark::State& state) {
  for (auto _ : state) {
    imaging::Image pattern = lenticular::make_printer_pattern({2400, 40, 18, 3});
    benchmark::DoNotOptimize(pattern.data());
  }
}
BENCHMARK(BM_CalibrationPrinterPattern2400)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_CalibrationAnalyseScan2400(benchmark::State& state) {
  const fs::path& scan = scan_file();
  for (auto _ : state) {
    lenticular::PrinterAnalysis result = lenticular::analyse_printer_scan_file(scan, {2400, 720});
    benchmark::DoNotOptimize(result.rows.data());
  }
}
BENCHMARK(BM_CalibrationAnalyseScan2400)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
