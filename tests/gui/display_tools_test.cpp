// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Preview" and Sequence > "Make gif" as a user drives them: the form, the
// panel, clicks and the slider, the animation, Save and its failures. What the panels show
// is checked against the cores' results for the same inputs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/main_window.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/display/preview.h"
#include "support/sequence_folders.h"
#include "support/test_images.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using testing_support::act;
using testing_support::button;
using testing_support::radio;

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }
QImage shown(QWidget* frame, const char* label) {
  return rgb(frame->findChild<QLabel*>(label)->pixmap().toImage());
}
QImage expected(const Image& image) { return rgb(app::to_qimage(image)); }

/// A session with an imported sequence of `count` views.
class DisplayTool : public ::testing::Test {
 protected:
  void import(int count, int width, int height) {
    views.write_views(count, [&](int k) { return test_support::sequence_view(width, height, k); });
    s.dialogs().answer_path(QString::fromStdString(views.first()));
    app::run_tool(s.data(), "Import sequence");
    ASSERT_EQ(s.data().active_seq.size(), static_cast<std::size_t>(count));
  }
  std::string log() { return testing_support::read_file(s.data().logfile); }
  void fill(QWidget* frame, std::initializer_list<std::pair<const char*, const char*>> entries) {
    for (const auto& [key, text] : entries) frame->findChild<QLineEdit*>(key)->setText(text);
  }

  testing_support::TempSession s;
  test_support::SequenceFolders views;
};

/// What the preview of a 300 × 200 mm picture at 40 lpi should show, from the cores.
struct ExpectedPreview {
  explicit ExpectedPreview(app::Data& data) {
    std::vector<lenticular::Monitor> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
      monitors.push_back({screen->geometry().x(), screen->geometry().y(), screen->geometry().width(),
                          screen->geometry().height(), screen->physicalSize().width()});
    const QPoint corner = data.root->geometry().topLeft();
    density = *lenticular::monitor_density(monitors, corner.x(), corner.y());
    const lenticular::ViewerRoom room =
        lenticular::preview_room(data.bc->canvas_width(), data.bc->canvas_height());
    thumbnails = lenticular::get_thumbnails_window(data.active_seq, room.width, room.height);
    lens = *lenticular::preview_seq_lent(data.active_seq, 472, imaging::Filter::Bicubic);
    geometry =
        lenticular::preview_geometry(thumbnails.geometry.width, thumbnails.geometry.height, 300, density);
    mapping = lenticular::preview_mapping(thumbnails.geometry, 1, data.active_seq[0].width(),
                                          data.active_seq[0].height(), lens[0].width(), lens[0].height());
  }
  double density = 0;
  lenticular::Thumbnails thumbnails;
  imaging::Sequence lens;
  lenticular::PreviewGeometry geometry;
  lenticular::PreviewMapping mapping;
};

TEST_F(DisplayTool, PreviewShowsTrueSizeExtractsOfEveryView) {
  import(4, 600, 400);
  app::Data& data = s.data();
  act(data, [&](QWidget* form) {
    fill(form, {{"pictw", "300"}, {"picth", "200"}, {"lpi", "40"}});
    button(form, "Submit")->click();
  });
  act(data, [&](QWidget* frame) {
    const ExpectedPreview core(data);
    // korvane-batch fits its thumbnails to the room the panel gets on this 1920 × 1080 screen.
    EXPECT_EQ(data.bc->canvas_width(), lenticular::reference_area_width);
    EXPECT_EQ(data.bc->canvas_height(), lenticular::reference_area_height);
    EXPECT_EQ(data.active_seq_view->front().width(), 472);  // one column per lens
    EXPECT_TRUE(testing_support::widget_with_text<QLabel>(frame, "Picture"));
    EXPECT_TRUE(testing_support::widget_with_text<QLabel>(frame, "1:1 scale preview"));
    auto* slider = frame->findChild<QSlider*>("slider");
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->width(), 200);
    EXPECT_EQ(frame->findChild<QLabel*>("picture")->cursor().shape(), Qt::PointingHandCursor);
    // Before a click: the thumbnail, and the hint (also when the slider moves).
    slider->setValue(2);
    EXPECT_EQ(shown(frame, "picture"), expected(core.thumbnails.images[1]));
    const Image hint =
        lenticular::preview_hint(core.geometry.thumbnail_width, core.geometry.thumbnail_height);
    EXPECT_EQ(shown(frame, "extract"), expected(hint));

    // A click near the left edge: the extract of view 2, partly black, and the green
    // rectangle; the slider then switches to the prepared images of view 4.
    const QPoint at(20, core.geometry.thumbnail_height / 2);
    QTest::mouseClick(frame->findChild<QLabel*>("picture"), Qt::LeftButton, {}, at);
    const lenticular::PreviewClick click =
        lenticular::preview_click(core.geometry, core.mapping, at.x(), at.y());
    EXPECT_EQ(shown(frame, "extract"),
              expected(lenticular::preview_extract(core.lens[1], click, core.geometry)));
    EXPECT_EQ(shown(frame, "extract").pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shown(frame, "picture"),
              expected(lenticular::thumbnail_with_rectangle(core.thumbnails.images[1], click.rectangle)));
    slider->setValue(4);
    EXPECT_EQ(shown(frame, "extract"),
              expected(lenticular::preview_extract(core.lens[3], click, core.geometry)));
    EXPECT_EQ(shown(frame, "picture"),
              expected(lenticular::thumbnail_with_rectangle(core.thumbnails.images[3], click.rectangle)));

    // A second click writes over the first one's images: the view on show and one that was
    // not show the new region only.
    const QPoint again(core.geometry.thumbnail_width - 30, 25);
    QTest::mouseClick(frame->findChild<QLabel*>("picture"), Qt::LeftButton, {}, again);
    const lenticular::PreviewClick second =
        lenticular::preview_click(core.geometry, core.mapping, again.x(), again.y());
    for (int view : {4, 1}) {
      slider->setValue(view);
      const auto k = static_cast<std::size_t>(view - 1);
      EXPECT_EQ(shown(frame, "extract"), expected(lenticular::preview_extract(core.lens[k], second, core.geometry)))
          << "view " << view;
      EXPECT_EQ(shown(frame, "picture"),
                expected(lenticular::thumbnail_with_rectangle(core.thumbnails.images[k], second.rectangle)))
          << "view " << view;
    }

    button(frame, "Help")->click();
    EXPECT_EQ(testing_support::text_windows(data).size(), 1u);
    button(frame, "Done")->click();
  });
  app::run_tool(data, "Preview");

  // The picture is defined from the form; nothing else changes, and the work area shows the
  // active sequence again.
  EXPECT_TRUE(data.picture.defined);
  EXPECT_EQ(*data.picture.width, 300);
  EXPECT_EQ(*data.picture.lpi, 40);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_TRUE(data.outputs.empty());
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(data.active_seq.front().width(), 600);
  EXPECT_NE(data.bc->frame()->findChild<app::SeqWithSlider*>(), nullptr);
  EXPECT_NE(log().find(" - Preview submitted\n"), std::string::npos);
  EXPECT_NE(log().find(" - Preview launched\n"), std::string::npos);
  EXPECT_EQ(data.current_job->softname(), "Preview");
}

TEST_F(DisplayTool, PreviewCancelledRefusedOrWithoutMonitor) {
  import(2, 300, 200);
  app::Data& data = s.data();
  act(data, [](QWidget* form) { button(form, "Cancel")->click(); });
  app::run_tool(data, "Preview");
  EXPECT_FALSE(data.picture.defined);
  EXPECT_EQ(log().find("Preview submitted"), std::string::npos);

  // Width 0 made the picture 0.0 × 0.0 mm. A value out of range: the form's message, the
  // form kept, the picture untouched; cancelled, the active sequence is shown again.
  act(data, [&](QWidget* form) {
    fill(form, {{"pictw", "0"}, {"picth", "100"}, {"lpi", "40"}});
    button(form, "Submit")->click();
    ASSERT_TRUE(data.waits.waiting(form));
    button(form, "Cancel")->click();
  });
  app::run_tool(data, "Preview");
  EXPECT_EQ(s.dialogs().shown.back().title, "Input error");
  EXPECT_EQ(s.dialogs().shown.back().text, "Picture width (mm) must be at least 10; 0 was entered");
  EXPECT_FALSE(data.picture.defined);
  EXPECT_EQ(log().find("Preview submitted"), std::string::npos);
  ASSERT_NE(data.bc->frame(), nullptr);
  EXPECT_NE(data.bc->frame()->findChild<app::SeqWithSlider*>(), nullptr);

  // The main window on no monitor: the log line, and no panel.
  data.root->move(-100000, -100000);
  act(data, [&](QWidget* form) {
    fill(form, {{"pictw", "100"}, {"picth", "100"}, {"lpi", "40"}});
    button(form, "Submit")->click();
  });
  const std::size_t messages = s.dialogs().shown.size();
  app::run_tool(data, "Preview");
  EXPECT_NE(log().find(" - Monitor not found in Preview.\n"), std::string::npos);
  EXPECT_EQ(s.dialogs().shown.size(), messages);
  EXPECT_TRUE(data.picture.defined);  // defined before the monitor was looked for
  ASSERT_NE(data.bc->frame(), nullptr);
  EXPECT_EQ(data.bc->frame()->findChild<QLabel*>("extract"), nullptr);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
}

/// The GIF form filled in: width, period and loops.
void gif_form(app::Data& data, const char* width, const char* period, const char* loops) {
  act(data, [=](QWidget* form) {
    form->findChild<QLineEdit*>("width")->setText(width);
    form->findChild<QLineEdit*>("period")->setText(period);
    radio(form, loops)->click();
    button(form, "Submit")->click();
  });
}

TEST_F(DisplayTool, GifAnimatesAndSavesForwardAndBack) {
  import(5, 120, 80);
  app::Data& data = s.data();
  const fs::path file = views.dir / "anim.gif";
  const lenticular::GifAnimation core = lenticular::make_gif_animation(data.active_seq, {60, 1, 1}, 1);
  gif_form(data, "60", "1", "One");
  act(data, [&](QWidget* frame) {
    ASSERT_EQ(shown(frame, "animation"), expected(core.views[0]));  // frame 0 at once
    auto* timer = frame->findChild<QTimer*>("animation_timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 120);  // one cycle of 8 frames in 1 s: 125 ms, in even hundredths
    // Each tick shows the next frame and re-arms the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(frame, "animation") == expected(core.views[1]); }, 5000));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 120);
    s.dialogs().answer_path(QString::fromStdString(file.string()));
    button(frame, "Save")->click();
  });
  app::run_tool(data, "Make gif");

  EXPECT_EQ(s.dialogs().last_file_request.title, "Save GIF");
  EXPECT_EQ(s.dialogs().last_file_request.defaultextension, ".gif");
  ASSERT_EQ(s.dialogs().last_file_request.filetypes.size(), 1u);
  EXPECT_EQ(s.dialogs().last_file_request.filetypes[0].name, "GIF");
  EXPECT_EQ(s.dialogs().shown.back().title, "GIF");
  EXPECT_EQ(s.dialogs().shown.back().text, "GIF saved");
  const imaging::Animation saved = imaging::read_animation(file);
  ASSERT_EQ(saved.frames.size(), 8u);
  const std::size_t order[] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (std::size_t f = 0; f < 8; ++f) {
    EXPECT_EQ(saved.frames[f], core.views[order[f]]) << "frame " << f;
    EXPECT_EQ(saved.durations_ms[f], 120) << "frame " << f;
  }
  EXPECT_EQ(saved.frames[0].width(), 60);
  EXPECT_EQ(saved.frames[0].height(), 40);
  EXPECT_EQ(saved.loop, 1);
  // An output with its file, never a step.
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Gif created", file}}));
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(data.active_seq.front().width(), 120);
  EXPECT_NE(data.bc->frame()->findChild<app::SeqWithSlider*>(), nullptr);
  EXPECT_NE(log().find(" - GIF launched\n"), std::string::npos);
}

TEST_F(DisplayTool, GifSaveCancelledOrFailingAndWidthZero) {
  import(2, 120, 80);
  app::Data& data = s.data();
  // A folder that does not exist: the message, and the animation stays for another try;
  // then the dialog cancelled: no file, and still "Gif created".
  const fs::path missing = views.dir / "missing" / "anim.gif";
  gif_form(data, "50", "2", "Infinite");
  act(data, [&](QWidget* frame) {
    s.dialogs().answer_path(QString::fromStdString(missing.string()));
    button(frame, "Save")->click();
  });
  act(data, [&](QWidget* frame) {
    EXPECT_EQ(s.dialogs().shown.back().title, "Error");
    EXPECT_TRUE(s.dialogs().shown.back().text.contains("anim.gif"))
        << s.dialogs().shown.back().text.toStdString();
    s.dialogs().answer_path("");
    button(frame, "Save")->click();
  });
  app::run_tool(data, "Make gif");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Gif created", {}}}));

  // Quit: no dialog at all.
  gif_form(data, "50", "2", "Infinite");
  const std::size_t before = s.dialogs().shown.size();
  act(data, [](QWidget* frame) { button(frame, "Quit")->click(); });
  app::run_tool(data, "Make gif");
  EXPECT_EQ(s.dialogs().shown.size(), before);
  EXPECT_EQ(testing_support::output_names(data), (QStringList{"Gif created", "Gif created"}));

  // A width of 0 is refused by the form, which stays with what was typed; cancelled, it
  // does nothing.
  act(data, [&](QWidget* form) {
    form->findChild<QLineEdit*>("width")->setText("0");
    button(form, "Submit")->click();
    ASSERT_TRUE(data.waits.waiting(form));
    EXPECT_EQ(form->findChild<QLineEdit*>("width")->text(), "0");
    button(form, "Cancel")->click();
  });
  app::run_tool(data, "Make gif");
  EXPECT_EQ(s.dialogs().shown.back().title, "Input error");
  EXPECT_EQ(s.dialogs().shown.back().text, "GIF width (pixels) must be at least 1; 0 was entered");
  EXPECT_EQ(data.outputs.size(), 2u);
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_NE(data.bc->frame()->findChild<app::SeqWithSlider*>(), nullptr);
}

TEST_F(DisplayTool, GifLeftOnClearDesktopAppliesNothing) {
  import(2, 60, 40);
  app::Data& data = s.data();
  gif_form(data, "30", "1", "Infinite");
  act(data, [&](QWidget*) { data.menu_actions.at("Clear desktop")->trigger(); });
  app::run_tool(data, "Make gif");
  EXPECT_TRUE(data.outputs.empty());
  EXPECT_TRUE(data.bc->frames().empty());
}

}  // namespace
