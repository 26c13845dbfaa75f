// SPDX-License-Identifier: GPL-3.0-or-later
// Job: the settings form every tool asks its numbers, texts and choices with.
//
// A tool describes its form with a lenticular::FormTable (fields, radio groups, form
// parameters), runs it and reads the converted settings:
//
//   data.softname = "Resize";
//   auto job = forms::Job::run(data, resize_table(data));   // shows the form and waits
//   if (!job->submitted || !job->get_settings(data)) return; // cancelled, abandoned, refused
//   const double width_mm = job->settings_converted().number("pictw");
//
// The form validates while the user types (red border on entries that are not numbers,
// "Submit" and "Save settings" enabled only while none is), opens and saves settings files
// in either length unit, and fills picture forms from the defined picture. All messages
// go through data.dialogs. Widgets live in a work-area frame; the Job outlives it, so
// data.current_job can show or save the last settings later.
#pragma once

#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "app/wait.h"
#include "lenticular/settings/form_model.h"

class QButtonGroup;
class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace app {
struct Data;
}

namespace forms {

class Job : public std::enable_shared_from_this<Job> {
 public:
  /// Creates the form and, unless data.general.run_as_function is on, builds it in a new
  /// work-area frame and waits until it is closed. `submitted`, `quitted` and `abandoned`
  /// then tell how. The picture override applies when the picture is defined.
  static std::shared_ptr<Job> run(app::Data& data, lenticular::FormTable table);
  /// Removes the form's frame if it is still shown.
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  /// The two halves of run(): create() builds the form (and, on the preferences form,
  /// loads or creates the preferences file); wait() waits until it is closed.
  static std::shared_ptr<Job> create(app::Data& data, lenticular::FormTable table);
  void wait(app::Data& data);

  /// Converts the entries into settings() and settings_converted(), shows every error
  /// ("Job error", "Input error") and makes this form data.current_job unless an entry did
  /// not convert. Returns `submitted`, which is false after any error.
  bool get_settings(app::Data& data);
  /// Shows the converted settings in a text window.
  void disp_settings(app::Data& data) const;
  /// Saves the entries: to a file the user chooses, or on the preferences form to the
  /// preferences file. A file that cannot be written gives an "Error" message.
  void savejob(app::Data& data);
  /// Opens a settings file into the form: one the user chooses, or on the preferences form
  /// the preferences file (the defaults when it does not exist). Cancelling the dialog
  /// leaves the form as it is; an unreadable file gives an "Error" message.
  void openjob(app::Data& data);

  const lenticular::Settings& settings() const { return m_model.settings(); }
  const lenticular::Settings& settings_converted() const { return m_model.settings_converted(); }
  const lenticular::FormModel& model() const { return m_model; }
  const QString& softname() const { return m_softname; }
  /// The work-area frame of the form; null once closed (and for a windowless form).
  QFrame* jobframe() const;

  bool submitted = false;  ///< "Submit" (or "Change preferences") closed the form
  bool quitted = false;    ///< "Cancel" (or "Quit without changing") closed the form
  bool abandoned = false;  ///< the frame left the work area before either
  /// The form works as the preferences form (taken from data.general.edit_preferences
  /// when the form is created).
  bool edit_preferences = false;

 private:
  Job(app::Data& data, lenticular::FormTable table);
  void make_ui(app::Data& data);
  QGridLayout* new_field_grid() const;
  /// A field's label, entry (with its highlight) and comment in row `row` of `grid`.
  void add_field(QGridLayout* grid, int row, const lenticular::Field& field);
  /// A radio group's caption and buttons, one per line.
  void add_group(QVBoxLayout* layout, const lenticular::RadioGroup& group);
  void entry_edited(const std::string& key, const QString& text);
  void refresh_entry(const std::string& key);
  void refresh_buttons();
  void sync_widgets();
  void close_with(app::Data& data, app::WaitResult how);

  lenticular::FormModel m_model;
  QString m_softname;
  QPointer<QFrame> m_frame;
  std::map<std::string, QPointer<QLineEdit>> m_entries;
  struct RadioWidgets {
    QPointer<QButtonGroup> group;
    std::vector<QPointer<QRadioButton>> buttons;  // in the order of the choices
  };
  std::map<std::string, RadioWidgets> m_groups;
  QPointer<QPushButton> m_submit;
  QPointer<QPushButton> m_save;
};

}  // namespace forms
