// SPDX-License-Identifier: GPL-3.0-or-later
// What the *_gui_bench programs share: the main window of a 1920 × 1080 screen on the
// offscreen platform, with every tool in its menus and a sequence of patterned RGB views
// as the active sequence, and the program's main function.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/data.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "bench_views.h"
#include "tools/tool_table.h"

namespace bench {

struct GuiSession {
  /// `count` views of width × height (view k with seed 11 k).
  GuiSession(int count, int width, int height) : root(std::make_unique<app::MainWindow>()) {
    data = app::get_data(root.get(), dir.path().toStdString());
    data->screen_width = 1920;
    data->screen_height = 1080;
    app::start_log(*data);
    app::build_session(*data, tools::tool_table());
    for (int k = 0; k < count; ++k) data->active_seq.push_back(patterned_view(width, height, k * 11));
  }
  QTemporaryDir dir;
  std::unique_ptr<app::MainWindow> root;
  std::unique_ptr<app::Data> data;
};

/// Runs the registered benchmarks inside a QApplication on the offscreen platform.
inline int run_gui_benchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
