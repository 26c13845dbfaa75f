// SPDX-License-Identifier: GPL-3.0-or-later
// The computation runs off the GUI thread; the status label names the stage meanwhile, so
// the window keeps painting while a large print is made. A print too large to hold in
// memory comfortably, or one with crop marks (its slug names its file), is made band by
// band straight into the file the user names first, with the rows done, the time left and
// "Cancel"; a display-size picture made on the way shows it afterwards. Every print file
// records its lens grid.
#include "tools/interlace/korvane.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/show_graphics.h"
#include "app/showsave_pattern.h"
#include "forms/job.h"
#include "imaging/errors.h"
#include "imaging/io/output_file.h"
#include "imaging/io/row_sink.h"
#include "lenticular/display/print_preview.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/interlace/print_bands.h"
#include "lenticular/interlace/print_job.h"
#include "lenticular/setting_error.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/display/lens_simulation.h"
#include "tools/sequence/define_picture.h"
#include "tools/sequence/get_sequence.h"

namespace tools {

namespace {

/// The settings of this run: the pre-filled record, or the submitted form (nothing when the
/// form was cancelled). The form's check plans the print from the picture the form would
/// define, so a value the engine refuses keeps the form open with everything typed, and
/// the picture changes only once the form is accepted.
std::optional<lenticular::Settings> ask_settings(app::Data& data, const imaging::Sequence& sequence) {
  if (data.Korvane) return *data.Korvane;
  lenticular::FormTable table = lenticular::interlace_table(data.OS.toStdString(), data.preferences.Length_units == "inch");
  table.params.help_text = interlace_help();
  const auto fitted = [&data](const forms::Job& job) {
    lenticular::Settings converted = job.settings_converted();
    const lenticular::Picture picture = form_picture(data, job);
    converted.set("pictw", *picture.width);
    converted.set("picth", *picture.height);
    return converted;
  };
  const auto check = [&](const forms::Job& job) {
    const auto settings = lenticular::interlace_print_settings(fitted(job), lenticular::resize_filter(data.preferences));
    lenticular::plan_print(settings, static_cast<int>(sequence.size()), sequence.empty() ? 0 : sequence.front().width(),
                           sequence.empty() ? 0 : sequence.front().height(), lenticular::PrintPath::Banded);
  };
  const auto job = forms::Job::run(data, std::move(table), check);
  if (!job->submitted || !job->get_settings(data)) return std::nullopt;
  define_picture_no_ui(data, *job);
  return fitted(*job);
}

/// The message of a refused or failed job, the settings named as the form labels them.
QString refusal_text(const app::Data& data, const std::exception& error) {
  const auto* setting = dynamic_cast<const lenticular::SettingError*>(&error);
  if (!setting) return QString::fromUtf8(error.what());
  const lenticular::FormTable table = lenticular::interlace_table(data.OS.toStdString(), false);
  return QString::fromStdString(setting->named([&](const std::string& key) {
    return lenticular::field_name(table, key, lenticular::engine_setting_name(key));
  }));
}

/// Why a print goes band by band into a file asked for first: it is too large for
/// memory, or its slug names the file.
enum class IntoFile { TooLarge, Marked };

/// "The print (W x H pixels) is too large to hold in memory and is written into" or "… with
/// crop marks names its file in its slug and is written into".
std::string into_file_reason(const lenticular::PrintFigures& figures, IntoFile why) {
  return "The print (" + std::to_string(figures.width) + " x " + std::to_string(figures.height) + " pixels)" +
         (why == IntoFile::TooLarge ? " is too large to hold in memory and is written into"
                                    : " with crop marks names its file in its slug and is written into");
}

/// The file a print made band by band goes to, asked before the work: a TIFF or PNG
/// name on a disk with room for it. Empty when the user cancels.
std::optional<std::filesystem::path> ask_print_file(app::Data& data, const std::string& name,
                                                    const lenticular::PrintFigures& figures,
                                                    imaging::Mode mode, IntoFile why) {
  for (;;) {
    app::FileRequest request;
    request.title = "Save " + QString::fromStdString(name);
    request.initialdir = QString::fromStdString(data.paths["out"]);
    request.filetypes = {{"images", {"*.tif", "*.tiff", "*.png"}}};
    request.defaultextension = ".tif";
    const QString chosen = data.dialogs->save_file(request);
    if (chosen.isEmpty()) return std::nullopt;
    const std::filesystem::path file = chosen.toStdString();
    if (!imaging::is_streamable(file)) {
      data.dialogs->error("Error", QString::fromStdString(into_file_reason(figures, why) +
                                                          " its file as it is made, which TIFF and PNG files "
                                                          "allow. Choose a .tif or .png file name."));
      continue;
    }
    const auto free = app::disk_space_free(data, file);
    const std::string problem =
        free ? imaging::disk_room_problem(
                   file, imaging::file_size_estimate(file, figures.width, figures.height, mode), *free)
             : std::string();
    if (!problem.empty()) {
      data.dialogs->error("Error", QString::fromStdString(problem));
      continue;
    }
    data.paths["out"] = file.parent_path().string();
    lenticular::savepaths(data.paths, data.paths_file);
    return file;
  }
}

/// Passes progress on and keeps the fraction done where the window's timer reads it.
class RowsProgress : public imaging::Progress {
 public:
  RowsProgress(imaging::Progress& inner, std::atomic<double>& done) : m_inner(inner), m_done(done) {}
  void stage(const std::string& text) override { m_inner.stage(text); }
  void fraction(double done) override {
    m_done.store(done);
    m_inner.fraction(done);
  }
  bool cancelled() const override { return m_inner.cancelled(); }

 private:
  imaging::Progress& m_inner;
  std::atomic<double>& m_done;
};

/// The progress panel of a print made band by band: the stage, the file being written, a
/// bar, the rows done with the time left, and "Cancel".
struct BandPanel {
  QLabel* stage = nullptr;
  QProgressBar* bar = nullptr;
  QLabel* rows = nullptr;
  QPushButton* cancel = nullptr;
};

BandPanel band_panel(app::Data& data, const std::filesystem::path& file,
                     const lenticular::PrintFigures& figures, IntoFile why) {
  app::clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(5, 5, 5, 5);
  BandPanel panel;
  panel.stage = new QLabel("Interlacing...", frame);
  panel.stage->setFont(QFont("Arial", 16));
  // Why there is no picture yet, and where the print goes: the file was asked first. A
  // long path is shortened in the middle so the panel keeps its width.
  auto* into = new QLabel(frame);
  into->setObjectName("into");
  const QString path =
      into->fontMetrics().elidedText(QString::fromStdString(file.string()), Qt::ElideMiddle, 560);
  into->setText(QString::fromStdString(into_file_reason(figures, why) + "\n") + path + " as it is made.");
  panel.bar = new QProgressBar(frame);
  panel.bar->setRange(0, 100);
  panel.bar->setMinimumWidth(400);
  panel.rows = new QLabel(frame);
  panel.rows->setObjectName("rows");
  panel.cancel = new QPushButton("Cancel", frame);
  layout->addWidget(panel.stage);
  layout->addWidget(into);
  layout->addWidget(panel.bar);
  layout->addWidget(panel.rows);
  layout->addWidget(panel.cancel, 0, Qt::AlignRight);
  app::redraw(data);
  return panel;
}

/// A print too large for memory, or one whose slug names its file: asked for its file
/// first, then made band by band into it while the panel shows the rows done and the time
/// left, with a display-size picture made on the way. Empty when the user cancelled or the
/// work failed (after its message); no file is then left under the chosen name.
std::optional<lenticular::PrintPreview> interlace_into_file(app::Data& data, const imaging::Sequence& sequence,
                                                            const lenticular::InterlacePrintSettings& settings,
                                                            const lenticular::PrintFigures& figures,
                                                            const imaging::WriteOptions& options,
                                                            const std::string& name, IntoFile why,
                                                            std::filesystem::path& file) {
  const imaging::Mode mode = sequence.front().mode();
  const auto chosen = ask_print_file(data, name, figures, mode, why);
  if (!chosen) return std::nullopt;
  file = *chosen;
  const lenticular::SlugLabels labels{file.filename().string(),
                                      QDate::currentDate().toString(Qt::ISODate).toStdString()};

  const lenticular::ViewerRoom room =
      lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height());
  const lenticular::ThumbnailGeometry shown =
      lenticular::preview_size(figures.width, figures.height, figures.resolution.x_dpi,
                               figures.resolution.y_dpi, room.width, room.height);
  lenticular::PrintPreview preview(figures.width, figures.height, mode, shown.width, shown.height);

  const BandPanel panel = band_panel(data, file, figures, why);
  std::atomic<double> done{0};
  QElapsedTimer clock;
  clock.start();
  QTimer rows_timer;
  const QPointer<QLabel> rows_label(panel.rows);
  const auto show_rows = [&] {
    if (!rows_label) return;
    const auto rows = static_cast<long long>(std::llround(done.load() * figures.height));
    rows_label->setText(QString::fromStdString(
        lenticular::band_progress_text(rows, figures.height, static_cast<double>(clock.elapsed()) / 1000)));
  };
  // The rows follow the bar as it moves, and the timer keeps the time left fresh between.
  QObject::connect(&rows_timer, &QTimer::timeout, show_rows);
  QObject::connect(panel.bar, &QProgressBar::valueChanged, &rows_timer, show_rows);
  show_rows();
  rows_timer.start(250);
  try {
    app::run_long_work(data, {panel.stage, panel.bar, panel.cancel}, [&](imaging::Progress& progress) {
      RowsProgress counted(progress, done);
      const auto sink = imaging::open_row_sink(file, figures.width, figures.height, mode, figures.resolution, options);
      lenticular::interlace_in_bands(
          sequence, settings, *sink, counted, 0,
          [&](const imaging::Image& rows, int first) { preview.add(rows, first); }, labels);
    });
  } catch (const imaging::Cancelled&) {
    app::clear_desktop(data);
    return std::nullopt;
  } catch (const std::exception& e) {
    app::clear_desktop(data);
    data.dialogs->error("Error", refusal_text(data, e));
    return std::nullopt;
  }
  rows_timer.stop();
  app::clear_desktop(data);
  return preview;
}

/// What the window says of a print: its size, densities and trim boxes, and how it lies on
/// the sheet.
std::string result_text(const lenticular::PrintFigures& figures, const std::string& sheet) {
  return lenticular::print_size_text(figures) + "; " + lenticular::trim_boxes_text(figures) +
         (sheet.empty() ? "" : "; " + sheet);
}

/// A print has been made: the densities of the last print are its own.
void record_print(app::Data& data, const lenticular::PrintFigures& figures) {
  data.hppi = figures.resolution.x_dpi;
  data.vppi = figures.resolution.y_dpi;
}

/// The print just made as the lens simulation finds it, and the viewer's button for it.
app::ViewerTool offer_lens_simulation(app::Data& data, const lenticular::PrintFigures& figures, imaging::Image image,
                                      std::optional<std::filesystem::path> file) {
  data.last_print = app::LastPrint{std::move(image), std::move(file),
                                   lenticular::simulated_print(figures.grid, figures.width, figures.height,
                                                               figures.resolution)};
  return {"Lens simulation", [&data] { return lens_simulation(data); }};
}

/// The print among the outputs, with the file it was written to.
void list_print(app::Data& data, bool prefilled, const std::filesystem::path& file) {
  app::record_output(data, prefilled ? "Pattern generated" : "Interlaced", file);
}

}  // namespace

void korvane(app::Data& data, const imaging::Sequence& sequence) {
  data.logging.info("Interlace tool launched");
  data.softname = "Interlace";
  const bool prefilled = data.Korvane.has_value();
  const std::optional<lenticular::Settings> converted = ask_settings(data, sequence);
  if (!converted) return;

  // The views' colour profile goes into the print; views made by a tool have none.
  const lenticular::SequenceProfile profile = prefilled ? lenticular::SequenceProfile{} : data.imseq.profile;
  lenticular::InterlacePrintSettings settings;
  lenticular::PrintPlan plan;
  lenticular::PrintPath path = lenticular::PrintPath::InMemory;
  std::string sheet;
  try {
    const auto filter = lenticular::resize_filter(data.preferences);
    settings = lenticular::interlace_print_settings(*converted, filter);
    // Everything that can be refused is refused before any work: the views' profiles, the
    // settings, a print no file can hold. A print too large for memory goes band by band.
    lenticular::require_one_profile(profile);
    plan = lenticular::plan_print(settings, static_cast<int>(sequence.size()),
                                  sequence.empty() ? 0 : sequence.front().width(),
                                  sequence.empty() ? 0 : sequence.front().height(), lenticular::PrintPath::Banded);
    path = lenticular::choose_print_path(plan.figures, static_cast<int>(sequence.size()), sequence.front().mode(),
                                         app::memory_available(data));
    // The printer's paper, when named, must hold the print.
    if (const auto fit = lenticular::sheet_fit(settings, static_cast<int>(sequence.size()),
                                               sequence.front().width(), sequence.front().height())) {
      sheet = lenticular::sheet_fit_text(*fit, settings.layout);
      if (!fit->fits) {
        sheet[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sheet[0])));
        throw std::invalid_argument(sheet);
      }
    }
  } catch (const std::exception& e) {
    data.dialogs->error("Error", refusal_text(data, e));
    data.Korvane.reset();
    return;
  }
  QPointer<QLabel> label = app::status_label(data);  // the form has closed

  if (data.imseq.seqpath) {
    const QString dir = chkdir(data, *data.imseq.seqpath, QString::fromStdString(lenticular::direction_text(settings.direction)));
    settings.direction = dir == "RL" ? lenticular::Direction::RL : lenticular::Direction::LR;
  }
  const std::string name = converted->contains("title") ? converted->text("title") : "interlace";
  // The print records its lens grid, so a later look at the file finds every lens.
  const imaging::WriteOptions options{
      .profile = profile.profile,
      .text = {{lenticular::lens_grid_key, lenticular::lens_grid_text(plan.figures.grid)}}};

  // A print with crop marks names its file in its slug, so it is made into the file asked
  // first, as a print too large for memory is.
  if (path == lenticular::PrintPath::Banded || settings.layout.marks) {
    std::filesystem::path file;
    const auto preview = interlace_into_file(data, sequence, settings, plan.figures, options, name,
                                             path == lenticular::PrintPath::Banded ? IntoFile::TooLarge
                                                                                   : IntoFile::Marked,
                                             file);
    if (preview) {
      record_print(data, plan.figures);
      list_print(data, prefilled, file);
      const app::ViewerTool simulate = offer_lens_simulation(data, plan.figures, imaging::Image(), file);
      app::show_written_pattern(data, *preview, "Saved as " + file.string() + ": " + result_text(plan.figures, sheet),
                                simulate);
    } else {
      app::cancel_actions(data);
    }
    data.Korvane.reset();
    return;
  }

  if (label) label->setText("Reading images...");
  app::redraw(data);
  lenticular::savepaths(data.paths, data.paths_file);

  lenticular::InterlacedPrint print;
  try {
    print = app::run_long_work(data, {label, nullptr, nullptr}, [&sequence, settings](imaging::Progress& progress) {
      return lenticular::interlace_print(sequence, settings, progress);
    });
  } catch (const imaging::Cancelled&) {
    app::clear_desktop(data);
    data.Korvane.reset();
    return;
  } catch (const std::exception& e) {
    // Settings the engine refuses (views that do not fit together) end here with the
    // reason; nothing else changes.
    app::clear_desktop(data);
    data.dialogs->error("Error", refusal_text(data, e));
    data.Korvane.reset();
    return;
  }

  record_print(data, print);
  // The status has done its work; it would show beside a narrow print.
  if (label) delete label->parentWidget();
  // While the viewer shows the print the lens simulation shares its pixels; afterwards the
  // print lives on in its file only, when it was saved.
  const app::ViewerTool simulate = offer_lens_simulation(data, print, print.image.share(), std::nullopt);
  const std::filesystem::path saved =
      app::showsave_pattern(data, print.image, name, result_text(print, sheet), options, simulate);
  const bool still_ours =
      data.last_print && std::as_const(data.last_print->image).data() == std::as_const(print.image).data();
  if (still_ours && saved.empty())
    data.last_print.reset();
  else if (still_ours)
    data.last_print = app::LastPrint{imaging::Image(), saved, data.last_print->print};
  list_print(data, prefilled, saved);
  data.Korvane.reset();
}

}  // namespace tools
