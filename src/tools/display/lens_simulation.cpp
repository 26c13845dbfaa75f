// SPDX-License-Identifier: GPL-3.0-or-later
// The print is read once into a prepared copy, averaged along the lenses to the size the
// window shows; a move of the eye then only recomputes the lenses' columns from it, on the
// GUI thread, which takes a few milliseconds even for a wide print. Moves that come
// faster than that are gathered: one frame is drawn for the last of them.
#include "tools/display/lens_simulation.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "forms/highlight.h"
#include "forms/job.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/display/lens_simulation_form.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "lenticular/settings/paths_file.h"
#include "tools/display/display_panel.h"

namespace tools {

namespace {

/// The picture: a drag across it walks the eye.
class PictureLabel : public QLabel {
 public:
  std::function<void(int dx)> dragged;

 protected:
  void mousePressEvent(QMouseEvent* event) override { m_last = event->position().toPoint().x(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int x = event->position().toPoint().x();
    if (dragged && x != m_last) dragged(x - m_last);
    m_last = x;
  }

 private:
  int m_last = 0;
};

/// The print the panel shows and how the window shows it.
struct Prepared {
  lenticular::SimulatedPrint print;
  imaging::Image image;  ///< averaged along the lenses
  double density = 0;    ///< monitor pixels per mm
  int room_width = 0;
  int room_height = 0;
};

/// The panel: the picture beside its words, the eye's slider, the distance and phase,
/// "True size", "Walk" and "Done".
class LensPanel : public QWidget {
 public:
  LensPanel(app::Data& data, Prepared prepared, const lenticular::LensSimulationSettings& settings,
            const lenticular::LensWalk& walk)
      : m_data(data), m_prepared(std::move(prepared)), m_settings(settings), m_walk(walk) {
    setObjectName("lens_simulation");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    m_scroll = new QScrollArea;
    m_scroll->setAlignment(Qt::AlignCenter);
    m_picture = new PictureLabel;
    m_picture->setObjectName("picture");
    m_picture->setCursor(Qt::SizeHorCursor);
    m_picture->dragged = [this](int dx) {
      set_eye(lenticular::eye_after_drag(m_settings.eye, dx, m_picture->width(), m_walk.span));
    };
    m_scroll->setWidget(m_picture);
    layout->addWidget(m_scroll, 1);

    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    m_words = new QLabel;
    m_words->setObjectName("words");
    m_words->setWordWrap(true);
    m_words->setFixedWidth(300);
    side->addWidget(m_words);
    auto* grid = new QGridLayout;
    side->addLayout(grid);
    const bool inch = m_data.preferences.Length_units == "inch";
    m_unit = inch ? 25.4 : 1;
    const QString unit = inch ? " (inch)" : " (mm)";
    m_eye_label = new QLabel;
    grid->addWidget(new QLabel("Eye position" + unit), 0, 0);
    grid->addWidget(m_eye_label, 0, 1);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName("eye");
    // Whole millimetres (tenths of an inch) over the walk's span, the entered eye within.
    const double step = inch ? 2.54 : 1;
    const auto to_step = [step](double mm) { return static_cast<int>(std::lround(mm / step)); };
    m_step = step;
    m_slider->setRange(std::min(to_step(-m_walk.span / 2), to_step(m_settings.eye)),
                       std::max(to_step(m_walk.span / 2), to_step(m_settings.eye)));
    m_slider->setValue(to_step(m_settings.eye));
    grid->addWidget(m_slider, 1, 0, 1, 2);
    m_distance = number_entry(grid, 2, "Viewing distance" + unit, "distance", m_settings.distance / m_unit);
    m_phase = number_entry(grid, 3, "Phase (lenses)", "phase", m_settings.phase);
    m_true_size = new QCheckBox("True size");
    m_true_size->setObjectName("true_size");
    side->addWidget(m_true_size);
    auto* buttons = new QHBoxLayout;
    m_walk_button = new QPushButton("Walk");
    auto* done = new QPushButton("Done");
    buttons->addWidget(m_walk_button);
    buttons->addWidget(done);
    side->addLayout(buttons);
    side->addStretch();

    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    connect(m_redraw, &QTimer::timeout, this, [this] { draw(); });
    m_walk_timer = new QTimer(this);
    m_walk_timer->setObjectName("walk_timer");
    connect(m_walk_timer, &QTimer::timeout, this, [this] { walk_step(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
      m_settings.eye = value * m_step;
      m_redraw->start(0);
    });
    connect(m_true_size, &QCheckBox::toggled, this, [this] { m_redraw->start(0); });
    connect(m_walk_button, &QPushButton::clicked, this, [this] { toggle_walk(); });
    connect(done, &QPushButton::clicked, this, [this] { m_data.waits.end(parentWidget(), app::WaitResult::submitted); });
    draw();
  }

  /// The frames drawn so far (tests read it to know a move was drawn).
  int frames_drawn = 0;

 private:
  QLineEdit* number_entry(QGridLayout* grid, int row, const QString& label, const char* name, double value) {
    auto* entry = new QLineEdit(QString::fromStdString(lenticular::format_decimal(lenticular::round_half_even(value, 4))));
    entry->setObjectName(name);
    grid->addWidget(new QLabel(label), row, 0);
    QFrame* frame = forms::highlight_frame(entry);
    grid->addWidget(frame, row, 1);
    connect(entry, &QLineEdit::editingFinished, this, [this] { m_redraw->start(0); });
    return entry;
  }

  void set_eye(double eye) {
    // The slider holds the eye; a drag beyond its range stops at its end.
    m_slider->setValue(static_cast<int>(std::lround(eye / m_step)));
  }

  /// The distance and phase as typed, when they read as numbers; a field that does not
  /// read keeps its red border and the picture keeps the last values.
  lenticular::LensSimulationSettings typed() {
    lenticular::LensSimulationSettings settings = m_settings;
    const auto read = [](QLineEdit* entry, double scale, double& into) {
      const auto value = lenticular::parse_decimal(entry->text().toStdString());
      forms::set_highlight(qobject_cast<QFrame*>(entry->parentWidget()), !value);
      if (value) into = *value * scale;
    };
    read(m_distance, m_unit, settings.distance);
    read(m_phase, 1, settings.phase);
    return settings;
  }

  void draw() {
    const lenticular::LensSimulationSettings settings = typed();
    const bool inch = m_unit != 1;
    m_eye_label->setText(QString::fromStdString(
        lenticular::format_decimal(lenticular::round_half_even(settings.eye / m_unit, inch ? 2 : 1))));
    try {
      const lenticular::LensFrame frame = lenticular::lens_frame(m_prepared.print, settings);
      const imaging::Image picture = lenticular::simulate_lenses(m_prepared.image, m_prepared.print, frame);
      // Fitted, the picture takes the work area's room beside the words; at true size a
      // larger picture scrolls inside that room.
      const int border = 2 * m_scroll->frameWidth();
      const int room_width = m_prepared.room_width - border, room_height = m_prepared.room_height - border;
      const lenticular::ShownSize size = lenticular::shown_size(
          m_prepared.print, frame.layout, m_prepared.density, m_true_size->isChecked(), room_width, room_height);
      m_picture->setPixmap(QPixmap::fromImage(app::to_qimage(picture).scaled(
          size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
      m_picture->resize(size.width, size.height);
      m_scroll->setFixedSize(std::min(size.width, room_width) + border, std::min(size.height, room_height) + border);
      m_words->setText(QString::fromStdString(
          lenticular::lens_reading_text(lenticular::lens_reading(m_prepared.print, settings))));
      m_settings = settings;
    } catch (const lenticular::SettingError& error) {
      m_words->setText(QString::fromStdString(error.named([](const std::string& key) {
        return key == "distance" ? std::string("Viewing distance") : key == "phase" ? std::string("Phase") : key;
      })));
    } catch (const lenticular::LensSimulationError& error) {
      m_words->setText(QString::fromUtf8(error.what()));
    }
    ++frames_drawn;
  }

  void toggle_walk() {
    if (m_walk_timer->isActive()) {
      m_walk_timer->stop();
      m_walk_button->setText("Walk");
      return;
    }
    m_walk_eyes = lenticular::walk_positions(m_walk.frames, m_walk.span);
    m_walk_order = lenticular::gif_frame_order(m_walk_eyes.size());
    m_walk_frame = 0;
    m_walk_button->setText("Stop");
    // One pass across the span in two seconds.
    m_walk_timer->start(lenticular::gif_whole_ms(lenticular::gif_frame_ms(4, m_walk_order.size())));
    walk_step();
  }

  void walk_step() {
    set_eye(m_walk_eyes[m_walk_order[m_walk_frame]]);
    m_walk_frame = (m_walk_frame + 1) % m_walk_order.size();
  }

  app::Data& m_data;
  Prepared m_prepared;
  lenticular::LensSimulationSettings m_settings;
  lenticular::LensWalk m_walk;
  double m_unit = 1;  // mm per unit shown
  double m_step = 1;  // mm per slider step
  QScrollArea* m_scroll = nullptr;
  PictureLabel* m_picture = nullptr;
  QLabel* m_words = nullptr;
  QLabel* m_eye_label = nullptr;
  QSlider* m_slider = nullptr;
  QLineEdit* m_distance = nullptr;
  QLineEdit* m_phase = nullptr;
  QCheckBox* m_true_size = nullptr;
  QPushButton* m_walk_button = nullptr;
  QTimer* m_redraw = nullptr;
  QTimer* m_walk_timer = nullptr;
  std::vector<double> m_walk_eyes;
  std::vector<std::size_t> m_walk_order;
  std::size_t m_walk_frame = 0;
};

/// The print file the user opens, with its lens grid; empty when the dialog is cancelled
/// or the file cannot be simulated (after its message).
std::optional<app::LastPrint> open_print(app::Data& data) {
  app::FileRequest request;
  request.title = "Open print";
  request.initialdir = QString::fromStdString(data.paths["in"]);
  request.filetypes = {{"images", {"*.tif", "*.tiff", "*.png", "*.jpg", "*.jpeg"}}};
  const QString chosen = data.dialogs->open_file(request);
  if (chosen.isEmpty()) return std::nullopt;
  const std::filesystem::path file = chosen.toStdString();
  try {
    app::LastPrint print{imaging::Image(), file, lenticular::read_simulated_print(file)};
    data.paths["in"] = file.parent_path().string();
    lenticular::savepaths(data.paths, data.paths_file);
    return print;
  } catch (const std::exception& error) {
    data.dialogs->error("Error", QString::fromUtf8(error.what()));
    return std::nullopt;
  }
}

}  // namespace

bool lens_simulation(app::Data& data) {
  data.logging.info("Lens simulation tool launched");
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  data.softname = "Lens simulation";
  std::optional<app::LastPrint> source;
  if (data.last_print) source = data.last_print->shared();
  if (!source) {
    source = open_print(data);
    if (!source) return true;
  }
  lenticular::FormTable table = lenticular::lens_simulation_table(
      data.OS.toStdString(), data.preferences.Length_units == "inch", source->print.density / source->print.cell,
      data.last_print.has_value());
  const auto job = forms::Job::run(data, std::move(table));
  if (job->abandoned) return false;
  if (!job->submitted || !job->get_settings(data)) return true;
  const lenticular::Settings converted = job->settings_converted();
  if (lenticular::asks_for_print_file(converted)) {
    source = open_print(data);
    if (!source) {
      app::cancel_actions(data);
      return true;
    }
  }
  lenticular::LensSimulationSettings settings;
  lenticular::LensWalk walk;
  Prepared prepared;
  const bool ready = prepare_panel(data, [&] {
    settings = lenticular::lens_simulation_settings(converted);
    walk = lenticular::lens_walk(converted);
    prepared.print = source->print;
    // Refused settings are named before the print is read.
    lenticular::lens_layout(prepared.print, settings);
    // Without a monitor that states its size, the toolkit's logical density.
    prepared.density = window_monitor_density(data).value_or(
        QGuiApplication::primaryScreen()->logicalDotsPerInch() / 25.4);
    prepared.room_width = data.bc->canvas_width() - 360;
    prepared.room_height = data.bc->canvas_height() - 20;
    const int shown = prepared.print.horizontal ? prepared.room_width : prepared.room_height;
    // At true size a print may be taller than the room: the prepared print keeps enough.
    const double along_mm = prepared.print.length * 25.4 / prepared.print.length_density;
    const int keep = std::max(shown, static_cast<int>(std::ceil(along_mm * prepared.density)));
    app::clear_desktop(data);
    const app::ProgressFrame status(data, "Reading the print...", "Cancel");
    prepared.image = app::run_long_work(data, status.view(), [&](imaging::Progress& progress) {
      if (!source->image.empty()) return lenticular::prepare_print(source->image, prepared.print, keep);
      return lenticular::prepare_print_file(*source->file, prepared.print, keep, progress);
    });
    return true;
  });
  if (!ready) return true;
  app::clear_desktop(data);
  QPointer<QFrame> frame = place_in_work_area(data, new LensPanel(data, std::move(prepared), settings, walk));
  const app::WaitResult how = data.waits.wait_for(frame);
  if (how == app::WaitResult::abandoned || !frame) return false;
  delete frame.data();
  app::cancel_actions(data);
  return true;
}

}  // namespace tools
