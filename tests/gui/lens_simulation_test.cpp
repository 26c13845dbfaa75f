// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Lens simulation" as a user drives it: the form pre-filled from the last
// print, the eye's slider and a drag across the picture, the distance and phase fields, a
// field that does not read, "Walk" and its stop, and the form cancelled; and the print's
// viewer after Interlace offering it. What the words say is checked against the core for
// the same eye.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/tool_registry.h"
#include "gui/support/form_driving.h"
#include "gui/support/imported_sequence.h"
#include "gui/support/session.h"
#include "lenticular/display/lens_simulation.h"
#include "support/test_images.h"

namespace {

using testing_support::act;
using testing_support::button;

// A print of 480 × 60 pixels at 100 ppi, 4 views in cells of 8 pixels laid from pixel 240.
lenticular::SimulatedPrint small_grid() {
  lenticular::SimulatedPrint print;
  print.width = 480;
  print.length = 60;
  print.density = 100;
  print.length_density = 100;
  print.cell = 8;
  print.origin = 240;
  print.views = 4;
  return print;
}

app::LastPrint small_print() {
  imaging::Image image(480, 60, imaging::Mode::RGB);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 480; ++x)
      for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>((x % 8) * 30 + b * 10);
  return {std::move(image), std::nullopt, small_grid()};
}

QString words_for(double eye, double distance, double phase = 0) {
  lenticular::LensSimulationSettings settings{12.5, 30, distance, eye, phase, 1};
  return QString::fromStdString(lenticular::lens_reading_text(lenticular::lens_reading(small_grid(), settings)));
}

bool panel_open(app::Data& data) {
  const QWidget* frame = data.bc->frame();
  return frame && frame->findChild<QSlider*>("eye");
}

QString words(QWidget* frame) { return frame->findChild<QLabel*>("words")->text(); }

class LensSimulationTool : public ::testing::Test {
 protected:
  testing_support::TempSession s;
};

}  // namespace

TEST_F(LensSimulationTool, TheEyeDistanceAndPhaseRedrawWhatTheWordsSay) {
  app::Data& data = s.data();
  data.last_print = small_print();
  act(data, [&](QWidget* form) {
    // The lens pitch comes from the print: 100 ppi / 8 pixels a cell.
    EXPECT_EQ(form->findChild<QLineEdit*>("lpi")->text(), "12.5");
    form->findChild<QLineEdit*>("distance")->setText("500");
    form->findChild<QLineEdit*>("span")->setText("200");
    button(form, "Submit")->click();
  });
  act(data, [&](QWidget* frame) {
    EXPECT_EQ(words(frame), words_for(0, 500));
    auto* slider = frame->findChild<QSlider*>("eye");
    EXPECT_EQ(slider->minimum(), -100);
    EXPECT_EQ(slider->maximum(), 100);
    slider->setValue(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return words(frame) == words_for(40, 500); }, 2000));
    // A drag across half the picture walks half the span.
    auto* picture = frame->findChild<QLabel*>("picture");
    const int width = picture->width();
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(10 - width / 2, 5), QPointF(), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(picture, &move);
    EXPECT_EQ(slider->value(), 40 - 200 * (width / 2) / width);
    slider->setValue(-20);
    // The distance and the phase, typed: the picture follows when the entry is left.
    auto* distance = frame->findChild<QLineEdit*>("distance");
    distance->setText("300");
    emit distance->editingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return words(frame) == words_for(-20, 300); }, 2000));
    auto* phase = frame->findChild<QLineEdit*>("phase");
    phase->setText("0.5");
    emit phase->editingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return words(frame) == words_for(-20, 300, 0.5); }, 2000));
    // A distance that does not read: red border, the picture keeps the last values.
    distance->setText("far");
    emit distance->editingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return distance->parentWidget()->property("highlighted").toBool(); }, 2000));
    EXPECT_EQ(words(frame), words_for(-20, 300, 0.5));
    // A distance the lens refuses is named.
    distance->setText("-5");
    emit distance->editingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return words(frame).contains("Viewing distance"); }, 2000));
    // True size makes each lens as wide as on the print.
    frame->findChild<QCheckBox*>("true_size")->setChecked(true);
    button(frame, "Done")->click();
  });
  app::run_tool(data, "Lens simulation");
  EXPECT_FALSE(data.history.can_undo());  // nothing of the views changed
  EXPECT_TRUE(data.outputs.empty());
}

TEST_F(LensSimulationTool, WalkPlaysForthAndBackUntilStopped) {
  app::Data& data = s.data();
  data.last_print = small_print();
  act(data, [&](QWidget* form) {
    form->findChild<QLineEdit*>("span")->setText("100");
    form->findChild<QLineEdit*>("frames")->setText("3");
    button(form, "Submit")->click();
  });
  act(data, [&](QWidget* frame) {
    auto* slider = frame->findChild<QSlider*>("eye");
    auto* walk = button(frame, "Walk");
    walk->click();
    EXPECT_EQ(walk->text(), "Stop");
    EXPECT_TRUE(frame->findChild<QTimer*>("walk_timer")->isActive());
    // Frames at −50, 0, 50 mm, then back: 0, −50, …
    std::vector<int> seen{slider->value()};
    while (seen.size() < 5)
      if (QTest::qWaitFor([&] { return slider->value() != seen.back(); }, 3000)) seen.push_back(slider->value());
      else break;
    EXPECT_EQ(seen, (std::vector<int>{-50, 0, 50, 0, -50}));
    walk->click();
    EXPECT_EQ(walk->text(), "Walk");
    EXPECT_FALSE(frame->findChild<QTimer*>("walk_timer")->isActive());
    button(frame, "Done")->click();
  });
  app::run_tool(data, "Lens simulation");
}

TEST_F(LensSimulationTool, CancelledFormOrFileDialogDoNothing) {
  app::Data& data = s.data();
  data.last_print = small_print();
  act(data, [](QWidget* form) { button(form, "Cancel")->click(); });
  app::run_tool(data, "Lens simulation");
  EXPECT_FALSE(panel_open(data));
  // Without a last print the file is asked first; cancelling it ends the tool.
  data.last_print.reset();
  s.dialogs().answer_path("");
  app::run_tool(data, "Lens simulation");
  EXPECT_EQ(s.dialogs().last_file_request.title, "Open print");
  EXPECT_FALSE(panel_open(data));
}

TEST_F(LensSimulationTool, OfferedByThePrintsViewerWhichShowsAgainAfterwards) {
  testing_support::ImportedSequence imported(4, [](int k) { return test_support::sequence_view(48, 36, k); });
  app::Data& data = imported.data();
  const std::filesystem::path out = imported.folders.dir / "print.tif";
  act(data, [](QWidget* form) {
    testing_support::submit_form(form, {{"hppi", "300"}, {"lpi", "40"}, {"pictw", "20"}, {"picth", "20"}, {"marginh", "2"}});
  });
  act(data, [](QWidget* viewer) { button(viewer, "Lens simulation")->click(); });
  QString shown;
  act(data, [](QWidget* form) { button(form, "Submit")->click(); });
  act(data, [&](QWidget* frame) {
    shown = words(frame);
    button(frame, "Done")->click();
  });
  // Back in the viewer the print can still be saved.
  act(data, [&](QWidget* viewer) {
    imported.s.dialogs().answer_path(QString::fromStdString(out.string()));
    button(viewer, "Save interlace")->click();
  });
  app::run_tool(data, "Interlace");

  // The panel said what the core says of the print as saved, with its lens grid.
  const lenticular::SimulatedPrint saved = lenticular::read_simulated_print(out);
  const lenticular::LensSimulationSettings settings{std::nullopt, 30, 1000, 0, 0, 1};
  EXPECT_EQ(shown.toStdString(), lenticular::lens_reading_text(lenticular::lens_reading(saved, settings)));
  // The print now lives in its file: the lens simulation finds it there.
  ASSERT_TRUE(data.last_print);
  EXPECT_TRUE(data.last_print->image.empty());
  EXPECT_EQ(data.last_print->file, out);
  EXPECT_EQ(data.last_print->print.cell, saved.cell);
  EXPECT_EQ(data.last_print->print.origin, saved.origin);
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Interlaced", out}}));
}
