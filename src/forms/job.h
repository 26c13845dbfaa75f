// SPDX-License-Identifier: GPL-3.0-or-later
// Job: the settings form every tool asks its numbers, texts and choices with.
//
// A tool describes its form with a lenticular::FormTable (fields, radio groups, form
// parameters), runs it and reads the converted settings:
//
//   data.softname = "Resize";
//   auto job = forms::Job::run(data, resize_table(data));   // shows the form and waits
//   if (!job->submitted || !job->get_settings(data)) return; // cancelled or abandoned
//   const double width_mm = job->settings_converted().number("pictw");
//
// The form validates while the user types: an entry that is not a number, or a number
// the field refuses (out of range, a fraction where a whole number belongs), gets a red
// border and the reason shows under the entries; "Submit" and "Save settings" stay
// disabled while an entry is not a number. "Submit" checks every value by the form's rule
// and then the tool's own check, if it gave one; a refusal keeps the form open with
// everything typed, says why, and puts the cursor in the field to correct. So the tool
// only ever sees accepted values. The form opens and saves settings files in either
// length unit and fills picture forms from the defined picture. All messages go through
// data.dialogs. Widgets live in a work-area frame; the Job outlives it, so
// data.current_job can show or save the last settings later.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/wait.h"
#include "lenticular/settings/form_model.h"

class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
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
  /// The tool's own check of a submit, after every value passed the form's rule: it reads
  /// the job's settings() and settings_converted() and throws to refuse them. The form
  /// shows the exception's message (titled as a CalibrationError or SequenceError says,
  /// else "Input error") and puts the cursor in the field it names (a SettingError's
  /// first {key}, a CalibrationError's field()).
  using Check = std::function<void(const Job&)>;

  /// Creates the form and, unless data.general.run_as_function is on, builds it in a new
  /// work-area frame and waits until it is closed. `submitted`, `quitted` and `abandoned`
  /// then tell how. The picture override applies when the picture is defined.
  static std::shared_ptr<Job> run(app::Data& data, lenticular::FormTable table, Check check = {});
  /// Removes the form's frame if it is still shown.
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  /// The two halves of run(): create() builds the form (and, on the preferences form,
  /// loads or creates the preferences file); wait() waits until it is closed.
  static std::shared_ptr<Job> create(app::Data& data, lenticular::FormTable table, Check check = {});
  void wait(app::Data& data);

  /// Converts the entries into settings() and settings_converted() and makes this form
  /// data.current_job. After a submit the values have passed every check already; a form
  /// without a window (or one a test drives) may still hold refused values: then every
  /// refusal is shown as an "Input error", nothing is stored, and `submitted` becomes
  /// false. Returns `submitted`.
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
  /// The reason shown under the entries ("" when every entry is accepted).
  QString shown_refusal() const;

  bool submitted = false;  ///< "Submit" (or "Change preferences") closed the form
  bool quitted = false;    ///< "Cancel" (or "Quit without changing") closed the form
  bool abandoned = false;  ///< the frame left the work area before either
  /// The form works as the preferences form (taken from data.general.edit_preferences
  /// when the form is created).
  bool edit_preferences = false;

 private:
  Job(app::Data& data, lenticular::FormTable table, Check check);
  void make_ui(app::Data& data);
  QGridLayout* new_field_grid() const;
  /// A field's label, entry (with its highlight) and comment in row `row` of `grid`.
  void add_field(QGridLayout* grid, int row, const lenticular::Field& field);
  /// A radio group's caption and buttons, one per line.
  void add_group(QVBoxLayout* layout, const lenticular::RadioGroup& group);
  /// "Submit" / "Change preferences": closes the form only when accept() does.
  void submit(app::Data& data);
  /// Runs the form's rule over every value, then the tool's check; on a refusal shows it,
  /// marks and focuses the field and returns false.
  bool accept(app::Data& data);
  void refuse(app::Data& data, const std::string& key, const QString& title, const QString& text);
  void entry_edited(const std::string& key, const QString& text);
  void refresh_entry(const std::string& key);
  void refresh_buttons();
  void refresh_refusal();
  void sync_widgets();
  void close_with(app::Data& data, app::WaitResult how);

  lenticular::FormModel m_model;
  QString m_softname;
  Check m_check;
  /// Fields the tool's check refused, with its message, until they are edited.
  std::map<std::string, QString> m_check_refused;
  QPointer<QFrame> m_frame;
  QPointer<QLabel> m_refusal;
  std::map<std::string, QPointer<QLineEdit>> m_entries;
  struct RadioWidgets {
    QPointer<QButtonGroup> group;
    std::vector<QPointer<QRadioButton>> buttons;  // in the order of the choices
  };
  std::map<std::string, RadioWidgets> m_groups;
  QPointer<QPushButton> m_submit;
  QPointer<QPushButton> m_save;
};

/// Runs the form with `read` as its check: read(job) makes the tool's settings from the
/// accepted values and throws to refuse them (the form then stays open, see Check).
/// Returns what read gave for the submit that closed the form, and the form itself;
/// nothing when the form was cancelled or abandoned.
template <class Read>
auto read_form(app::Data& data, lenticular::FormTable table, Read&& read)
    -> std::optional<std::pair<std::invoke_result_t<Read&, const Job&>, std::shared_ptr<Job>>> {
  std::optional<std::invoke_result_t<Read&, const Job&>> result;
  std::shared_ptr<Job> job = Job::run(data, std::move(table), [&](const Job& submitted) { result.emplace(read(submitted)); });
  if (!job->submitted || !result || !job->get_settings(data)) return std::nullopt;
  return std::pair{std::move(*result), std::move(job)};
}

}  // namespace forms
