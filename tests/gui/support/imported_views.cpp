// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/support/imported_views.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "app/background_canvas.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "imaging/io/codec.h"

namespace testing_support {

// Makes image sequences, imports them through the menu tool and waits for the results.
// varied_views computes its samples from position, view and band alone, so repeated calls give
// equal views to compare with. import_views turns them into files and runs the import,
// settle_until keeps events flowing while a condition is pending, and shows_the_sequence_alone
// inspects the work area afterwards.
imaging::Sequence varied_views(int count, int width, int height, imaging::Mode mode) {
  imaging::Sequence views;
  for (int k = 0; k < count; ++k) {
    imaging::Image view(width, height, mode);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < view.bands(); ++b)
          view.at(x, y, b) =
              static_cast<std::uint8_t>((x * 7 + y * 3 + k * 40 + b * 60 + (x * y) % 17) % 256);
    // Samples wrap at 256: x=2, y=3, k=3, b=2 gives 14+9+120+120+6 = 269, stored as 13.
    views.push_back(std::move(view));
  }
  return views;
}

void import_views(TempSession& session, const std::filesystem::path& folder, const imaging::Sequence& views,
                  const std::string& par) {
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < views.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "view%03zu.png", i + 1);
    imaging::write_image(folder / name, views[i]);
  }
  if (!par.empty()) write_file(folder / "PAR.txt", par);
  // The answer must be queued before the tool runs, since an unanswered file dialog throws.
  session.dialogs().answer_path(QString::fromStdString((folder / "view001.png").string()));
  app::run_tool(session.data(), "Import sequence");
}

bool settle_until(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Asked once more, so a condition met in the last pass still counts.
  return done();
}

bool shows_the_sequence_alone(const app::Data& data) {
  const std::vector<QFrame*> frames = data.bc->frames();
  return frames.size() == 1 && frames.front()->findChild<app::SeqWithSlider*>() != nullptr;
}

}  // namespace testing_support
