// SPDX-License-Identifier: GPL-3.0-or-later
// The main job as a user does it: import a numbered sequence, define the picture,
// interlace, save the print; the active-sequence life cycle (undo, reset, save, exit).
// Sequences are written into a temporary folder by each test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <utility>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/seq_with_slider.h"
#include "app/tool_registry.h"
#include "forms/job.h"
#include "gui/support/form_driving.h"
#include "gui/support/history_steps.h"
#include "gui/support/imported_views.h"
#include "gui/support/session.h"
#include "imaging/io/codec.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using testing_support::act;
using testing_support::button;
using testing_support::radio;
using testing_support::TempSession;

/// Exit ends the application's event loop; with no loop running, Qt keeps that request and
/// every later local loop would return at once. A short main loop takes the request back.
void forget_exit_request() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

/// A session with a sequence folder beside its data folder.
class MainPath : public ::testing::Test {
 protected:
  MainPath() : folder(fs::path(s.dir.path().toStdString()) / "shoot1") { fs::create_directories(folder); }

  /// Writes views name + serial (zero-filled to `digits`) for serials first..first+count-1.
  void write_views(const std::string& alpha, int first, int count, int digits = 3, int w = 30, int h = 24,
                   Mode mode = Mode::RGB) {
    for (int i = 0; i < count; ++i) {
      std::string serial = std::to_string(first + i);
      serial.insert(0, static_cast<std::size_t>(std::max<int>(0, digits - static_cast<int>(serial.size()))), '0');
      const auto v = static_cast<std::uint8_t>(10 * i + 5);
      imaging::write_image(folder / (alpha + serial + ".png"), Image(w, h, mode, {v, v, v, 255}));
    }
  }
  void marker(const std::string& name, const std::string& text = "") {
    testing_support::write_file(folder / name, text);
  }
  void import(const std::string& first_file) {
    s.dialogs().answer_path(QString::fromStdString((folder / first_file).string()));
    app::run_tool(s.data(), "Import sequence");
  }
  QString folder_title(const char* separator = "    ") const {
    return QString("Korvane 10") + separator + "[" + QString::fromStdString(folder.string()) + "]";
  }
  bool enabled(const char* label) { return s.data().menu_actions.at(label)->isEnabled(); }

  TempSession s;
  fs::path folder;
};

TEST_F(MainPath, ImportReadsTheNumberedSequenceWithItsMarkers) {
  write_views("IMG_", 1, 12, 4);
  write_views("IMG_", 14, 1, 4);  // after the gap: not read
  marker("LR.txt");
  marker("RL.txt");
  marker("PAR.txt", "0.5\n");
  import("IMG_0001.png");
  app::Data& data = s.data();
  ASSERT_EQ(data.active_seq.size(), 12u);
  EXPECT_EQ(data.imseq.im->size(), 12u);
  EXPECT_EQ(data.imseq.alpha, "IMG_");
  EXPECT_EQ(data.imseq.imformat, ".png");
  EXPECT_EQ(data.imseq.dir, "LR");  // LR.txt wins over RL.txt
  EXPECT_EQ(data.imseq.mode, "RGB");
  EXPECT_EQ(data.picture.PAR.value, 0.5);
  EXPECT_EQ(data.root->windowTitle(), folder_title());
  EXPECT_EQ(data.paths["in"], folder.string());
  for (const char* item : {"Interlace", "Compact", "Focus", "Crop", "View original sequence", "Save active sequence"})
    EXPECT_TRUE(enabled(item)) << item;
  EXPECT_FALSE(enabled("Resize"));  // the picture is not defined
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Sequence imported\n"), std::string::npos);
  ASSERT_EQ(s.dialogs().shown.size(), 1u);  // the file dialog only
  EXPECT_EQ(s.dialogs().shown[0].title, "Choose first sequence image");

  // The active sequence equals the original and shares its pixels, so the views are held
  // once; the viewer shows the last view with the thumbnails the viewer makes of the
  // active sequence, made while the views were read.
  EXPECT_EQ(data.active_seq, *data.imseq.im);
  for (std::size_t i = 0; i < data.active_seq.size(); ++i)
    EXPECT_EQ(std::as_const(data.active_seq)[i].data(), std::as_const(*data.imseq.im)[i].data()) << i;
  auto* viewer = data.root->findChild<app::SeqWithSlider*>();
  ASSERT_NE(viewer, nullptr);
  const lenticular::ViewerRoom room =
      lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height());
  EXPECT_EQ(viewer->thumbnails,
            lenticular::get_thumbnails_window(data.active_seq, room.width, room.height, 0.5).images);
  EXPECT_EQ(viewer->slider->value(), 12);
  EXPECT_EQ(viewer->slider->maximum(), 12);
}

TEST_F(MainPath, ImportFailuresLeaveTheSessionAsItWas) {
  write_views("view", 1, 3);
  import("view001.png");
  testing_support::write_file(folder / "final.png", "");
  write_views("solo", 1, 1, 1);
  write_views("bad", 1, 1, 1);
  testing_support::write_file(folder / "bad2.png", "not a png");
  write_views("mid", 1, 7, 1, 300, 200);
  testing_support::write_file(folder / "mid4.png", "not a png");
  fs::resize_file(folder / "mid6.png", 300);
  fs::create_directories(folder / "par");
  const fs::path keep = folder;

  struct Case { fs::path file; std::string par; QString title, text; };
  const Case cases[] = {
      {keep / "final.png", "", "Image names error", "No serial number in first image"},
      {keep / "solo1.png", "", "Error", "We need at least two images in the sequence"},
      {keep / "bad1.png", "", "Error", "bad2.png"},
      {keep / "mid1.png", "", "Error", "Cannot read mid4.png: not a PNG file"},  // the first damaged view
      {keep / "view001.png", "abc", "Error", "PAR.txt"},
  };
  for (const Case& c : cases) {
    if (!c.par.empty()) marker("PAR.txt", c.par);
    s.dialogs().shown.clear();
    s.dialogs().answer_path(QString::fromStdString(c.file.string()));
    app::run_tool(s.data(), "Import sequence");
    ASSERT_EQ(s.dialogs().shown.size(), 2u) << c.file;  // the file dialog, then the message
    EXPECT_EQ(s.dialogs().shown[1].title, c.title);
    EXPECT_TRUE(s.dialogs().shown[1].text.contains(c.text)) << s.dialogs().shown[1].text.toStdString();
    EXPECT_EQ(s.data().active_seq.size(), 3u) << c.file;
    EXPECT_EQ(s.data().imseq.alpha, "view") << c.file;
  }
  // A failed reading leaves no progress frame and no half-shown sequence behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(s.data().root->findChild<app::SeqWithSlider*>(), nullptr);
  EXPECT_EQ(s.data().root->findChild<QProgressBar*>(), nullptr);

  // Cancelling the dialog changes nothing either.
  s.dialogs().answer_path("");
  app::run_tool(s.data(), "Import sequence");
  EXPECT_EQ(s.data().active_seq.size(), 3u);
}

TEST_F(MainPath, MemoryQuestionCanStopTheImport) {
  write_views("view", 1, 2);
  write_views("next", 1, 3);
  import("view001.png");
  s.data().available_memory = [] { return std::optional<std::uint64_t>(1000); };
  s.dialogs().answer_path(QString::fromStdString((folder / "next001.png").string()));
  s.dialogs().answer_yes_no(false);
  app::run_tool(s.data(), "Import sequence");
  EXPECT_EQ(s.dialogs().shown.back().title, "Memory");
  EXPECT_EQ(s.dialogs().shown.back().text, "This sequence may cause memory overflow. Proceed anyway?");
  // The earlier sequence stays loaded, with all it was imported with; only the next import
  // starts in the new folder.
  EXPECT_EQ(s.data().active_seq.size(), 2u);
  EXPECT_EQ(s.data().imseq.alpha, "view");
  EXPECT_EQ(s.data().paths["in"], folder.string());

  s.dialogs().answer_path(QString::fromStdString((folder / "next001.png").string()));
  s.dialogs().answer_yes_no(true);
  app::run_tool(s.data(), "Import sequence");
  EXPECT_EQ(s.data().active_seq.size(), 3u);
}

TEST_F(MainPath, DefinePictureFitsTheSequenceAndOffersResize) {
  write_views("view", 1, 2, 3, 1200, 800);
  import("view001.png");
  act(s.data(), [](QWidget* frame) {
    frame->findChild<QLineEdit*>("pictw")->setText("100");
    frame->findChild<QLineEdit*>("picth")->setText("100");
    frame->findChild<QLineEdit*>("lpi")->setText("40");
    radio(frame, "Fit to frame")->click();
    button(frame, "Submit")->click();
  });
  app::run_tool(s.data(), "Define picture");
  app::Data& data = s.data();
  EXPECT_TRUE(data.picture.defined);
  EXPECT_EQ(*data.picture.width, 100);
  EXPECT_EQ(*data.picture.height, 66.67);
  EXPECT_TRUE(enabled("Resize"));
  EXPECT_EQ(data.picture_data.get(),
            "Picture data:\nWidth (mm): 100.0\nHeight (mm): 66.7\nlpi: 40.0\nFitting: Frame\nPAR: 1\n -------------");
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Picture defined\n"), std::string::npos);
}

TEST_F(MainPath, InterlaceSavesThePrintWithItsDensitiesAndExits) {
  // 12 views of 900 x 720, picture 100 mm wide fitted horizontally (80 mm high), pitch 40,
  // 720 ppi: views become 157 x 720 and vppi = 720 / (80 / 25.4) = 228.6.
  write_views("view", 1, 12, 3, 900, 720);
  marker("RL.txt");
  import("view001.png");
  const fs::path out = folder / "print.tif";
  act(s.data(), [](QWidget* frame) {
    frame->findChild<QLineEdit*>("hppi")->setText("720");
    frame->findChild<QLineEdit*>("lpi")->setText("40");
    frame->findChild<QLineEdit*>("pictw")->setText("100");
    frame->findChild<QLineEdit*>("picth")->setText("100");
    button(frame, "Submit")->click();
  });
  s.dialogs().answer_yes_no(true);  // switch to right-to-left, as the folder's marker says
  act(s.data(), [&](QWidget* frame) {
    s.dialogs().answer_path(QString::fromStdString(out.string()));
    button(frame, "Save interlace")->click();
  });
  app::run_tool(s.data(), "Interlace");

  app::Data& data = s.data();
  EXPECT_EQ(s.dialogs().shown[1].title, "Warning");
  EXPECT_TRUE(s.dialogs().shown[1].text.startsWith("You have specified left-to-right direction"));
  EXPECT_EQ(*data.picture.height, 80);
  // The print is an output with its file, not a step of the views.
  EXPECT_EQ(data.outputs, (std::vector<lenticular::Output>{{"Interlaced", out}}));
  EXPECT_EQ(testing_support::steps(data), QStringList{"Imported"});
  EXPECT_EQ(*data.hppi, 720);
  EXPECT_DOUBLE_EQ(*data.vppi, 720 / (80 / 25.4));
  const imaging::ImageFile print = imaging::read_image(out);
  ASSERT_TRUE(print.resolution);
  EXPECT_EQ(print.resolution->x_dpi, 720);
  EXPECT_DOUBLE_EQ(print.resolution->y_dpi, 228.6);
  // 157 frame cells + 2 × 9 target cells of 18 calibrated pixels; 720 rows + 2 × 142 margin rows.
  EXPECT_EQ(print.image.width(), 175 * 18);
  EXPECT_EQ(print.image.height(), 720 + 2 * 45);
  EXPECT_FALSE(data.history.unsaved());  // the print is a separate image
  EXPECT_EQ(data.current_job->softname(), "Interlace");

  EXPECT_FALSE(data.ubutton->isEnabled());  // nothing to undo
  QWidget* root = data.root;
  s.dialogs().shown.clear();
  data.menu_actions.at("Exit")->trigger();
  EXPECT_TRUE(s.dialogs().shown.empty());  // nothing unsaved: no question
  EXPECT_FALSE(root->isVisible());
  EXPECT_NE(testing_support::read_file(data.logfile).find(" - Interlace exit\n"), std::string::npos);
  forget_exit_request();
}

TEST_F(MainPath, ToolProtocolUndoRedoResetAndTitles) {
  write_views("view", 1, 4);
  import("view001.png");
  s.dialogs().shown.clear();
  app::Data& data = s.data();
  const imaging::Sequence imported = imaging::copy_sequence(data.active_seq);
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.rbutton->isEnabled());  // the imported views are on show
  // A tool that writes into a share of the views on show as well as dropping one: the
  // original views and the earlier states share those pixels and must keep theirs.
  auto run_fake_tool = [&](const char* step) {
    app::start_new(data);
    imaging::Sequence views = imaging::share_sequence(data.active_seq);
    views.front().fill({200, 100, 50, 255});
    views.pop_back();
    app::processed_actions(data, step, std::move(views));
  };
  run_fake_tool("Truncated");
  EXPECT_EQ(data.root->windowTitle(), folder_title("*   "));
  EXPECT_TRUE(data.history.unsaved());
  EXPECT_TRUE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.redobutton->isEnabled());
  EXPECT_TRUE(data.rbutton->isEnabled());

  run_fake_tool("Truncated");
  EXPECT_TRUE(s.dialogs().shown.empty());  // no question: the first result is in the history
  EXPECT_EQ(data.active_seq.size(), 2u);

  app::run_tool(data, "Undo");  // back to the result of the first run
  ASSERT_EQ(data.active_seq.size(), 3u);
  EXPECT_EQ(data.active_seq.front(), Image(30, 24, Mode::RGB, {200, 100, 50, 255}));
  EXPECT_EQ(data.active_seq[1], imported[1]);
  EXPECT_EQ(*data.imseq.im, imported);
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Truncated"}));
  EXPECT_EQ(testing_support::undone_steps(data), QStringList{"Truncated"});
  EXPECT_TRUE(data.redobutton->isEnabled());
  EXPECT_EQ(data.root->windowTitle(), folder_title("*   "));  // still not what was imported

  app::run_tool(data, "Undo");  // and back to the import, the next step undone
  EXPECT_EQ(data.active_seq, imported);
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_EQ(data.root->windowTitle(), folder_title());

  app::run_tool(data, "Redo");
  app::run_tool(data, "Redo");
  EXPECT_EQ(data.active_seq.size(), 2u);
  EXPECT_FALSE(data.redobutton->isEnabled());

  // Reset asks nothing: it is a step of its own, shown, and it can be undone.
  app::run_tool(data, "Reset");
  EXPECT_TRUE(s.dialogs().shown.empty());
  EXPECT_EQ(data.active_seq, imported);
  EXPECT_EQ(*data.imseq.im, imported);
  EXPECT_EQ(testing_support::steps(data), (QStringList{"Imported", "Truncated", "Truncated", "Reset"}));
  EXPECT_FALSE(data.history.unsaved());
  EXPECT_TRUE(testing_support::shows_the_sequence_alone(data));
  EXPECT_TRUE(enabled("Save active sequence"));
  EXPECT_FALSE(data.rbutton->isEnabled());
  app::run_tool(data, "Undo");
  EXPECT_EQ(data.active_seq.size(), 2u);
  EXPECT_TRUE(data.history.unsaved());
}

TEST_F(MainPath, SavesRgbaViewsAsNumberedRgbJpegFiles) {
  write_views("view", 1, 12, 3, 8, 6, Mode::RGBA);
  import("view001.png");
  app::Data& data = s.data();
  data.picture.PAR = lenticular::PixelAspect::decimal(0.5);
  data.softname = "Crop";
  const fs::path out = folder / "out";
  fs::create_directories(out);
  s.dialogs().answer_path(QString::fromStdString((out / "shoot_0.jpg").string()));
  app::run_tool(data, "Save active sequence");
  EXPECT_EQ(s.dialogs().last_file_request.title, "Save first processed image");
  EXPECT_EQ(s.dialogs().last_file_request.initialfile, "view_0");
  EXPECT_EQ(s.dialogs().shown.back().title, "Crop");
  EXPECT_EQ(s.dialogs().shown.back().text, "Active sequence saved");
  ASSERT_TRUE(fs::exists(out / "shoot_11.jpg"));
  const imaging::ImageFile saved = imaging::read_image(out / "shoot_0.jpg");
  EXPECT_EQ(saved.image.mode(), Mode::RGB);
  EXPECT_EQ(saved.resolution->x_dpi, 2000);
  EXPECT_EQ(saved.resolution->y_dpi, 1000);
  EXPECT_EQ(data.paths["out"], out.string());

  EXPECT_FALSE(data.history.unsaved());

  // A file that cannot be written is reported and the work stays unsaved.
  app::processed_actions(data, "Cropped", imaging::copy_sequence(data.active_seq));
  s.dialogs().answer_path(QString::fromStdString((folder / "missing" / "x_0.png").string()));
  app::run_tool(data, "Save active sequence");
  EXPECT_EQ(s.dialogs().shown.back().title, "Error");
  EXPECT_TRUE(data.history.unsaved());

  // One file of the sequence that cannot be written (a link into a missing folder) once
  // left the files before it replaced and the rest missing: now every old file stays.
  const std::string old_first = testing_support::read_file(out / "shoot_0.jpg");
  fs::remove(out / "shoot_5.jpg");
  fs::create_symlink(folder / "missing" / "x.jpg", out / "shoot_5.jpg");
  data.picture.PAR = lenticular::PixelAspect::decimal(1);
  s.dialogs().answer_path(QString::fromStdString((out / "shoot_0.jpg").string()));
  app::run_tool(data, "Save active sequence");
  EXPECT_EQ(s.dialogs().shown.back().title, "Error");
  EXPECT_EQ(testing_support::read_file(out / "shoot_0.jpg"), old_first);
}

// The engine names settings by their keys; the window names them as its form labels them.
// The engine's refusal comes while the form is open: it names the form's labels, the form
// keeps what was typed with the cursor in the field, and the picture is not defined from
// the refused values.
TEST_F(MainPath, EngineErrorsNameTheFormLabelsAndKeepTheForm) {
  write_views("view", 1, 3);
  import("view001.png");
  act(s.data(), [this](QWidget* frame) {
    frame->findChild<QLineEdit*>("hppi")->setText("96000000");
    frame->findChild<QLineEdit*>("lpi")->setText("10");
    frame->findChild<QLineEdit*>("pictw")->setText("20");
    frame->findChild<QLineEdit*>("picth")->setText("20");
    button(frame, "Submit")->click();
    ASSERT_TRUE(s.data().waits.waiting(frame));
    EXPECT_EQ(frame->findChild<QLineEdit*>("hppi")->text(), "96000000");
    EXPECT_EQ(frame->window()->focusWidget(), frame->findChild<QLineEdit*>("hppi"));
    button(frame, "Cancel")->click();
  });
  app::run_tool(s.data(), "Interlace");
  ASSERT_FALSE(s.dialogs().shown.empty());
  EXPECT_EQ(s.dialogs().shown.back().title, "Input error");
  EXPECT_TRUE(s.dialogs().shown.back().text.startsWith(
      "Horizontal printing density (pixels/inch) / Measured pitch (1/inch) = 9600000.0 needs alignment targets"))
      << s.dialogs().shown.back().text.toStdString();
  EXPECT_FALSE(s.data().picture.defined);
  EXPECT_EQ(testing_support::steps(s.data()), QStringList{"Imported"});
  EXPECT_TRUE(s.data().outputs.empty());
}

}  // namespace
