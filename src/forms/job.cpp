// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/job.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "forms/highlight.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/setting_error.h"
#include "lenticular/settings/paths_file.h"

namespace forms {

namespace {

// Builds a settings form from a table, keeps its widgets in step with m_model and reports how the
// user closed it. create() builds and fills the widgets, then wait() blocks until close_with()
// ends the wait or the frame goes away. Typing reaches the model through entry_edited(), while
// changes that start in the model (clear, defaults, an opened file) need sync_widgets() to reach
// the screen. A submit must pass accept() first. Widgets are held in QPointers because the frame
// can be deleted while the Job lives on.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// Radio choices laid out in rows of at most this many.
constexpr int radio_columns = 3;

app::FileRequest settings_file_request(const QString& title, const std::string& initialdir) {
  app::FileRequest request;
  request.title = title;
  request.initialdir = qt(initialdir);
  request.filetypes = {{"text files", {"*.txt"}}};
  request.defaultextension = ".txt";
  return request;
}

// The title, text and field of a refusal thrown by a tool's check; settings named by key in
// a SettingError are named as this form labels them.
struct CheckRefusal {
  QString title = "Input error";
  QString text;
  // Empty when the refusal names no field; refuse() then shows the message without moving the
  // cursor.
  std::string key;
};

// An exception of none of the three types keeps the title "Input error", its own what() text and
// an empty key. A SequenceError supplies a title but no field.
CheckRefusal check_refusal(const std::exception& error, const lenticular::FormTable& table) {
  CheckRefusal refusal;
  refusal.text = QString::fromUtf8(error.what());
  if (const auto* setting = dynamic_cast<const lenticular::SettingError*>(&error)) {
    refusal.text = qt(setting->named([&](const std::string& key) {
      return lenticular::field_name(table, key, lenticular::engine_setting_name(key));
    }));
    refusal.key = setting->first_key();
  } else if (const auto* calibration = dynamic_cast<const lenticular::CalibrationError*>(&error)) {
    refusal.title = qt(calibration->title());
    refusal.key = calibration->field();
  } else if (const auto* sequence = dynamic_cast<const lenticular::SequenceError*>(&error)) {
    refusal.title = qt(sequence->title());
  }
  return refusal;
}

// The button has no parent until make_ui() adds the row to the frame's layout, which makes it a
// child of the frame.
QPushButton* add_button(QHBoxLayout* row, const QString& text, bool enabled = true) {
  auto* button = new QPushButton(text);
  button->setEnabled(enabled);
  row->addWidget(button);
  return button;
}

}  // namespace

// The preferences switch and the length unit are read once here, so a later change of either in
// data does not alter a form that is already open.
Job::Job(app::Data& data, lenticular::FormTable table, Check check)
    : edit_preferences(data.general.edit_preferences),
      m_model(std::move(table), data.picture, data.preferences.Length_units == "inch"),
      m_softname(data.softname),
      m_check(std::move(check)) {}

// Deleting null does nothing, so this also suits a windowless job and one whose frame wait() has
// deleted. The button, entry and radio handlers capture a bare this; their connections end with
// the frame and its children.
Job::~Job() { delete m_frame.data(); }

QFrame* Job::jobframe() const { return m_frame; }

// The label dies with the frame, so a closed form gives an empty text.
QString Job::shown_refusal() const { return m_refusal ? m_refusal->text() : QString(); }

std::shared_ptr<Job> Job::run(app::Data& data, lenticular::FormTable table, Check check) {
  std::shared_ptr<Job> job = create(data, std::move(table), std::move(check));
  job->wait(data);
  return job;
}

std::shared_ptr<Job> Job::create(app::Data& data, lenticular::FormTable table, Check check) {
  // The constructor is private, which rules out std::make_shared; the shared_ptr must exist for
  // shared_from_this() in get_settings() to work.
  std::shared_ptr<Job> job(new Job(data, std::move(table), std::move(check)));
  // Without a window make_ui() does not run, so its fill_defaults() is skipped too, and m_frame
  // stays null, which makes wait() return at once.
  if (data.general.run_as_function) return job;
  job->make_ui(data);
  // make_ui() has to come first: it loads the factory values, which savejob() writes when there is
  // no file yet. The error_code form of exists() returns false on an error instead of throwing.
  if (job->edit_preferences) {
    std::error_code error;
    if (std::filesystem::exists(data.preferences_file, error))
      job->openjob(data);
    else
      job->savejob(data);
  }
  return job;
}

void Job::wait(app::Data& data) {
  if (!m_frame) return;
  const app::WaitResult how = data.waits.wait_for(m_frame);
  if (how == app::WaitResult::abandoned) {
    abandoned = true;
    return;
  }
  // The form goes before the graphics are drawn again, and the QPointer turns null, so jobframe()
  // gives null from here on. Only a cancel redraws the active sequence.
  delete m_frame.data();
  if (how == app::WaitResult::cancelled && !data.active_seq.empty())
    app::show_graphics(data, data.active_seq);
}

void Job::make_ui(app::Data& data) {
  const lenticular::FormTable& table = m_model.table();
  m_frame = data.bc->get_frame();
  m_frame->setObjectName("jobframe");
  auto* outer = new QVBoxLayout(m_frame);
  outer->setContentsMargins(5, 5, 5, 5);

  auto* title = new QLabel(edit_preferences ? QString("Edit preferences") : m_softname + " settings");
  QFont title_font = title->font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() * 1.2);
  title->setFont(title_font);
  title->setContentsMargins(0, 5, 0, 5);
  outer->addWidget(title);

  // Fields and groups of a section go into a titled box beside the rest of the form, so a
  // long form stays within the height of the window.
  const auto in_section = [&table](const std::string& name, bool field) {
    // A field and a group may share a name, so the flag decides which of the section's two lists
    // is searched.
    for (const lenticular::FormSection& section : table.sections) {
      const std::vector<std::string>& names = field ? section.fields : section.groups;
      if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    }
    return false;
  };
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  auto* main_column = new QVBoxLayout;
  body->addLayout(main_column);
  auto* grid = new_field_grid();
  int row = 0;
  // The row number advances only for fields placed here, so fields that belong to a section leave
  // no gap: of A, B and C with B in a section, A gets row 0 and C row 1.
  for (const lenticular::Field& field : table.fields)
    if (!in_section(field.key, true)) add_field(grid, row++, field);
  main_column->addLayout(grid);
  // Groups outside the sections are added in reverse, so the table's last group stands on top;
  // within a section they follow the section's own order.
  for (auto group = table.groups.rbegin(); group != table.groups.rend(); ++group)
    if (!in_section(group->name, false)) add_group(main_column, *group);
  main_column->addStretch();
  for (const lenticular::FormSection& section : table.sections) {
    auto* box = new QGroupBox(qt(section.title));
    box->setObjectName(qt("section_" + section.title));
    auto* column = new QVBoxLayout(box);
    auto* section_grid = new_field_grid();
    int section_row = 0;
    // A key the table does not know is passed over and uses up no row.
    for (const std::string& key : section.fields)
      if (const lenticular::Field* field = table.field(key)) add_field(section_grid, section_row++, *field);
    column->addLayout(section_grid);
    for (const std::string& name : section.groups)
      if (const lenticular::RadioGroup* group = table.group(name)) add_group(column, *group);
    column->addStretch();
    body->addWidget(box, 0, Qt::AlignTop);
  }
  outer->addLayout(body);

  // Why an entry is marked red, in the rule's words; empty while every entry is accepted.
  m_refusal = new QLabel;
  m_refusal->setObjectName("refusal");
  m_refusal->setWordWrap(true);
  m_refusal->setStyleSheet("QLabel { color: #c00000; }");
  m_refusal->setContentsMargins(5, 0, 5, 0);
  outer->addWidget(m_refusal);

  // The left group is the same on both kinds of form but for its labels.
  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(5, 5, 5, 5);
  QObject::connect(add_button(controls, edit_preferences ? "Quit without changing" : "Cancel"),
                   &QPushButton::clicked, m_frame,
                   [this, &data] { close_with(data, app::WaitResult::cancelled); });
  // The model changes first and sync_widgets() then copies it to the screen; the same order holds
  // for the defaults.
  QObject::connect(add_button(controls, "Clear"), &QPushButton::clicked, m_frame, [this] {
    m_model.clear();
    sync_widgets();
  });
  QObject::connect(
      add_button(controls, edit_preferences ? "Reset to factory values" : "Reset to default values"),
      &QPushButton::clicked, m_frame, [this] {
        m_model.fill_defaults();
        sync_widgets();
      });
  if (edit_preferences) {
    controls->addStretch();
    // Starts disabled; refresh_buttons(), reached through the sync_widgets() call at the end,
    // enables it once the model is valid. This form has no save button, so m_save stays null.
    m_submit = add_button(controls, "Change preferences", false);
    QObject::connect(m_submit, &QPushButton::clicked, m_frame, [this, &data] { submit(data); });
  } else {
    QObject::connect(add_button(controls, "Open settings"), &QPushButton::clicked, m_frame,
                     [this, &data] { openjob(data); });
    m_save = add_button(controls, "Save settings", false);
    QObject::connect(m_save, &QPushButton::clicked, m_frame, [this, &data] { savejob(data); });
    controls->addStretch();
  }
  if (const auto& help = table.params.help_text) {
    // On a tool form "Help" comes before "Submit"; on the preferences form after
    // "Change preferences".
    auto* button = add_button(controls, "Help");
    // The handler keeps its own copy of the text, since it runs long after the local reference is
    // gone.
    QObject::connect(button, &QPushButton::clicked, m_frame,
                     [&data, text = *help] { app::disp_text(data, text); });
  }
  if (!edit_preferences) {
    m_submit = add_button(controls, "Submit", false);
    QObject::connect(m_submit, &QPushButton::clicked, m_frame, [this, &data] { submit(data); });
  }
  outer->addLayout(controls);

  // This comes last because sync_widgets() reads the entries, radio groups, buttons and refusal
  // label made above.
  m_model.fill_defaults();
  sync_widgets();
}

QGridLayout* Job::new_field_grid() const {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setVerticalSpacing(5);
  grid->setColumnStretch(1, 1);
  return grid;
}

void Job::add_field(QGridLayout* grid, int row, const lenticular::Field& field) {
  const lenticular::FormParams& params = m_model.table().params;
  // Widths in the table count characters: with a '0' 7 px wide, a label_width of 20 gives 140 px.
  // The fixed width lines the entries up within a column.
  const int char_width = QFontMetrics(m_frame->font()).horizontalAdvance('0');
  auto* label = new QLabel(qt(field.label));
  label->setFixedWidth(char_width * params.label_width);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(label, row, 0);

  auto* entry = new QLineEdit;
  entry->setObjectName(qt(field.key));
  entry->setMinimumWidth(char_width * params.entry_width);
  QFrame* highlight = highlight_frame(entry);
  highlight->setObjectName(qt("highlight_" + field.key));
  grid->addWidget(highlight, row, 1);
  // refuse(), refresh_entry() and sync_widgets() find the entry by its key here.
  m_entries[field.key] = entry;
  // textChanged also fires on setText(), not just on typing, so code that fills the entry from the
  // model has to block it.
  QObject::connect(entry, &QLineEdit::textChanged, entry,
                   [this, key = field.key](const QString& text) { entry_edited(key, text); });

  if (const auto comment = params.comments.find(field.key); comment != params.comments.end())
    grid->addWidget(new QLabel(qt(comment->second)), row, 2);
}

void Job::add_group(QVBoxLayout* layout, const lenticular::RadioGroup& group) {
  auto* caption = new QLabel(qt(group.name));
  caption->setContentsMargins(5, 5, 5, 0);
  layout->addWidget(caption);
  RadioWidgets& widgets = m_groups[group.name];
  // The button group is a child of the frame and goes with it. It makes the choices exclude one
  // another across all rows.
  widgets.group = new QButtonGroup(m_frame);
  widgets.group->setObjectName(qt(group.name));
  // Choices side by side, three to a row, so a form with long groups (the preferences)
  // fits a 1280 × 800 screen without scrolling.
  auto* choices = new QGridLayout;
  choices->setContentsMargins(20, 0, 5, 0);
  choices->setHorizontalSpacing(20);
  // Five choices give three columns, and the one with index 4 lands in row 1, column 1. With two
  // choices there are two columns. An empty group gives 0, but then the loop that divides by it
  // does not run.
  const int columns = std::min<int>(radio_columns, static_cast<int>(group.choices.size()));
  // The empty column after the last choice takes the spare width, which keeps the buttons together
  // on the left.
  choices->setColumnStretch(columns, 1);
  layout->addLayout(choices);
  for (const lenticular::Choice& choice : group.choices) {
    auto* radio = new QRadioButton(qt(choice.label));
    const int index = static_cast<int>(widgets.buttons.size());
    choices->addWidget(radio, index / columns, index % columns);
    widgets.group->addButton(radio);
    widgets.buttons.emplace_back(radio);
    QObject::connect(radio, &QRadioButton::toggled, radio,
                     [this, name = group.name, value = lenticular::value_text(choice.value)](bool on) {
                       // Switching choices toggles two buttons, one off and one on; only the one
                       // going on carries the new value.
                       if (on) m_model.select(name, value);
                     });
  }
}

void Job::submit(app::Data& data) {
  if (!accept(data)) return;
  // The preferences file only ever gets values the form accepts.
  if (edit_preferences) savejob(data);
  close_with(data, app::WaitResult::submitted);
}

// The form's own rule runs over all values before the tool's check, so the check can count on
// values that passed it.
bool Job::accept(app::Data& data) {
  const std::vector<lenticular::Refusal> refusals = m_model.refusals();
  if (!refusals.empty()) {
    // The message covers the whole list of refusals, while the title and the cursor follow the
    // first.
    refuse(data, refusals.front().key, qt(refusals.front().title), qt(lenticular::refusal_text(refusals)));
    return false;
  }
  if (!m_check) return true;
  // The check reads settings() and settings_converted(), so the entries must be converted before
  // it runs.
  m_model.get_settings();
  try {
    m_check(*this);
  } catch (const std::exception& error) {
    const CheckRefusal refusal = check_refusal(error, m_model.table());
    // Only a key that is a field of this form is kept, as there is no entry to mark for another.
    // The mark stays until that entry is edited or sync_widgets() refills the form.
    if (m_model.table().field(refusal.key) != nullptr) m_check_refused[refusal.key] = refusal.text;
    refuse(data, refusal.key, refusal.title, refusal.text);
    return false;
  }
  return true;
}

void Job::refuse(app::Data& data, const std::string& key, const QString& title, const QString& text) {
  // The mark and the reason are put up before the message, so they are already in place while it
  // is open.
  if (m_check_refused.contains(key)) refresh_entry(key);
  refresh_refusal();
  data.dialogs->error(title, text);
  // The form may have gone while the message was up (a menu command cleared the desktop).
  if (!m_frame) return;
  // A key without an entry, such as the empty one, yields a null pointer here and leaves the
  // cursor where it is.
  if (QLineEdit* entry = m_entries[key]) {
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
  }
}

// The flags are set before the wait ends, so they hold by the time wait() returns. An abandoned
// form does not come through here; wait() sets that flag itself.
void Job::close_with(app::Data& data, app::WaitResult how) {
  if (how == app::WaitResult::submitted) submitted = true;
  if (how == app::WaitResult::cancelled) quitted = true;
  data.waits.end(m_frame, how);
}

void Job::entry_edited(const std::string& key, const QString& text) {
  m_model.set_entry(key, text.toStdString());
  // The check judged the old text. Its refusal must go before refresh_entry(), which would
  // otherwise paint the border red again.
  m_check_refused.erase(key);
  refresh_entry(key);
  refresh_buttons();
  refresh_refusal();
}

void Job::refresh_entry(const std::string& key) {
  QLineEdit* entry = m_entries[key];
  if (!entry) return;
  const bool refused_by_check = m_check_refused.contains(key);
  // highlight_frame() made the frame the entry's parent. Either the model or the tool's check is
  // enough to turn it red.
  set_highlight(qobject_cast<QFrame*>(entry->parentWidget()), m_model.border(key) || refused_by_check);
  const auto reason = m_model.refusal(key);
  const bool marked = m_model.border(key) && m_model.state(key) != lenticular::state_unjudged;
  // The check's message wins over the model's reason. A border on a field in the unjudged state
  // gets no tooltip.
  entry->setToolTip(refused_by_check ? m_check_refused.at(key) : marked && reason ? qt(*reason) : QString());
}

void Job::refresh_refusal() {
  if (!m_refusal) return;
  // The first marked field's reason: the one a submit would put the cursor in.
  QString text;
  // Fields are walked in table order and the first reason found is shown, with the check's message
  // ahead of the model's for the same field. When none is found the text stays empty and clears
  // the label.
  for (const lenticular::Field& field : m_model.table().fields) {
    if (const auto found = m_check_refused.find(field.key); found != m_check_refused.end()) {
      text = found->second;
      break;
    }
    const auto reason = m_model.refusal(field.key);
    if (reason && m_model.state(field.key) != lenticular::state_unjudged) {
      text = qt(*reason);
      break;
    }
  }
  if (m_refusal->text() != text) m_refusal->setText(text);
}

void Job::refresh_buttons() {
  // Only the model is asked, so a refusal by the tool's check leaves the buttons enabled and the
  // user can submit again.
  const bool valid = m_model.valid();
  if (m_submit) m_submit->setEnabled(valid);
  if (m_save) m_save->setEnabled(valid);
}

void Job::sync_widgets() {
  // The refusals were about texts that are now being replaced.
  m_check_refused.clear();
  for (const lenticular::Field& field : m_model.table().fields) {
    QLineEdit* entry = m_entries[field.key];
    if (!entry) continue;
    const QString text = qt(m_model.entry(field.key));
    // Setting an equal text would still move the cursor and drop the entry's undo history.
    if (entry->text() != text) {
      // Keeps setText() from sending the model's own text back through entry_edited(). With the
      // signal blocked, refresh_entry() has to be called directly below.
      const QSignalBlocker block(entry);
      entry->setText(text);
    }
    refresh_entry(field.key);
  }
  for (const lenticular::RadioGroup& group : m_model.table().groups) {
    RadioWidgets& widgets = m_groups[group.name];
    if (!widgets.group) continue;
    const lenticular::Choice* selected = m_model.selected_choice(group.name);
    // A value that matches no choice shows no choice selected, which an exclusive group
    // does not allow while it is exclusive.
    widgets.group->setExclusive(false);
    // Button i belongs to choice i, because add_group() appends them in that order.
    for (std::size_t i = 0; i < widgets.buttons.size() && i < group.choices.size(); ++i) {
      QRadioButton* radio = widgets.buttons[i];
      const QSignalBlocker block(radio);
      // Compares addresses, so two choices with equal values are still told apart. A null
      // selection unchecks them all.
      radio->setChecked(selected == &group.choices[i]);
    }
    widgets.group->setExclusive(true);
  }
  refresh_buttons();
  refresh_refusal();
}

bool Job::get_settings(app::Data& data) {
  const lenticular::Conversion conversion = m_model.get_settings();
  if (!conversion.ok()) {
    data.dialogs->error(qt(conversion.refusals.front().title), qt(lenticular::refusal_text(conversion.refusals)));
    submitted = false;
    return false;
  }
  // Reached only after a conversion without refusals. The shared pointer keeps this Job alive
  // after the tool drops its own, for the display and save of the last settings.
  data.current_job = shared_from_this();
  return submitted;
}

void Job::disp_settings(app::Data& data) const { app::disp_text(data, m_model.settings_display()); }

void Job::savejob(app::Data& data) {
  // The lines are taken before the dialog opens, so the file gets the entries as they were when
  // saving was asked for.
  const std::vector<lenticular::SettingsLine> lines = m_model.lines();
  std::filesystem::path file;
  if (edit_preferences) {
    file = data.preferences_file;
  } else {
    const QString chosen =
        data.dialogs->save_file(settings_file_request("Save " + m_softname + " settings", data.paths["out"]));
    data.paths["out"] = chosen.toStdString();
    file = chosen.toStdString();
  }
  // A cancelled dialog gives an empty path, and nothing is written.
  if (file.empty()) return;
  try {
    // The chosen path is stored ahead of the settings; if that throws, the message is shown and
    // the settings file is not written.
    if (!edit_preferences) lenticular::savepaths(data.paths, data.paths_file);
    lenticular::write_settings_file(file, lines);
  } catch (const std::exception& error) {
    data.dialogs->error("Error", error.what());
  }
}

void Job::openjob(app::Data& data) {
  std::filesystem::path file;
  if (edit_preferences) {
    std::error_code error;
    // With no preferences file the path stays empty, and the model is opened with an empty list of
    // lines below.
    if (std::filesystem::exists(data.preferences_file, error)) file = data.preferences_file;
  } else {
    const QString chosen =
        data.dialogs->open_file(settings_file_request("Open " + m_softname + " settings", data.paths["in"]));
    data.paths["in"] = chosen.toStdString();
    // A cancelled dialog leaves the entries as typed: the user loses nothing.
    if (chosen.isEmpty()) return;
    file = chosen.toStdString();
  }
  try {
    if (!edit_preferences) lenticular::savepaths(data.paths, data.paths_file);
    // The file is read in full before the model is touched, so a read that throws leaves the
    // entries as they were.
    m_model.open(file.empty() ? std::vector<lenticular::SettingsLine>{}
                              : lenticular::read_settings_file(file));
  } catch (const std::exception& error) {
    data.dialogs->error("Error", error.what());
    return;
  }
  sync_widgets();
}

}  // namespace forms
