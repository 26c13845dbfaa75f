// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Import sequence" in the window, from the chosen first view to the viewer showing
// the views: 24 views of 3000 × 2000 RGB PNG (about 6 MB each) in a 1920 × 1080 session on
// the offscreen platform, the file dialog answered at once. Reading, thumbnails, the
// active sequence (over the views' pixels) and the viewer are all in the time.
//   build/bench/import_gui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The views are written once to a temporary folder, or to $KORVANE_BENCH_IMPORT_DIR when
// set (kept there for the next run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs.h"
#include "app/tool_registry.h"
#include "bench_views.h"
#include "camera_views.h"
#include "gui_session.h"
#include "imaging/io/codec.h"

namespace {

namespace fs = std::filesystem;

constexpr int view_count = 24;

/// Answers the file dialog with the first view; no other dialog is expected.
class FirstViewDialogs : public app::Dialogs {
 public:
  explicit FirstViewDialogs(QString first) : m_first(std::move(first)) {}
  void error(const QString& title, const QString& text) override { fail(title, text); }
  void info(const QString& title, const QString& text) override { fail(title, text); }
  bool ask_yes_no(const QString& title, const QString& text) override { return fail(title, text), false; }
  app::YesNoCancel ask_yes_no_cancel(const QString& title, const QString& text) override {
    return fail(title, text), app::YesNoCancel::cancel;
  }
  QString open_file(const app::FileRequest&) override { return m_first; }
  QString save_file(const app::FileRequest&) override { return {}; }
  QString choose_folder(const QString&, const QString&) override { return {}; }

 private:
  static void fail(const QString& title, const QString& text) {
    std::fprintf(stderr, "import_bench: unexpected dialog %s: %s\n", qPrintable(title), qPrintable(text));
    std::exit(1);
  }
  QString m_first;
};

/// The folder holding the views, written on first use.
const fs::path& views_folder() {
  static const fs::path folder =
      bench::write_views_folder("KORVANE_BENCH_IMPORT_DIR", "korvane-import-bench", view_count,
                                [](int j) { return bench::camera_view(j); });
  return folder;
}

void BM_WindowImport(benchmark::State& state) {
  const fs::path& folder = views_folder();
  bench::GuiSession session(0, 0, 0);
  app::Data& data = *session.data;
  data.dialogs =
      std::make_shared<FirstViewDialogs>(QString::fromStdString(bench::view_file(folder, 0).string()));
  for (auto _ : state) {
    app::run_tool(data, "Import sequence");
    if (data.active_seq.size() != view_count) state.SkipWithError("the import did not read every view");
  }
  state.SetItemsProcessed(state.iterations() * view_count);
}
BENCHMARK(BM_WindowImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
