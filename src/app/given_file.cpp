// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/given_file.h"

#include <memory>
#include <utility>

#include "app/data.h"
#include "app/dialogs.h"
#include "app/tool_registry.h"
#include "lenticular/seqedit/resume_file.h"

namespace fs = std::filesystem;

namespace app {

namespace {

/// The session's dialogs, except that the first file to open is the given one.
class GivenFileAnswer : public Dialogs {
 public:
  // `shown` must not be null: the other dialogs are passed straight to it.
  GivenFileAnswer(std::shared_ptr<Dialogs> shown, QString file)
      : m_shown(std::move(shown)), m_file(std::move(file)) {}

  void error(const QString& title, const QString& text) override { m_shown->error(title, text); }
  void info(const QString& title, const QString& text) override { m_shown->info(title, text); }
  bool ask_yes_no(const QString& title, const QString& text) override {
    return m_shown->ask_yes_no(title, text);
  }
  YesNoCancel ask_yes_no_cancel(const QString& title, const QString& text) override {
    return m_shown->ask_yes_no_cancel(title, text);
  }
  SaveChoice ask_save(const QString& title, const QString& text) override { return m_shown->ask_save(title, text); }
  QString open_file(const FileRequest& request) override {
    if (m_file.isEmpty()) return m_shown->open_file(request);
    // Hands the file out and empties m_file in one step, so a second open_file call finds it empty
    // and shows the real dialog.
    return std::exchange(m_file, QString());
  }
  QString save_file(const FileRequest& request) override { return m_shown->save_file(request); }
  QString choose_folder(const QString& title, const QString& initialdir) override {
    return m_shown->choose_folder(title, initialdir);
  }

 private:
  // Shared ownership keeps the session's dialogs alive while data.dialogs points to this wrapper.
  std::shared_ptr<Dialogs> m_shown;
  QString m_file;
};

/// Puts the session's own dialogs back however the tool ends.
struct RestoreDialogs {
  Data& data;
  std::shared_ptr<Dialogs> shown;
  // Runs on a normal return and also when an exception passes through open_given_file.
  ~RestoreDialogs() { data.dialogs = shown; }
};

}  // namespace

QString tool_for_file(const fs::path& file) {
  // Only this side is put in lower case, so a name ending in .PNG compares as .png; the extension
  // of resume_file_name has to be lower case to match.
  const QString extension = QString::fromStdString(file.extension().string()).toLower();
  return extension == QString::fromStdString(fs::path(lenticular::resume_file_name).extension().string())
             ? "Resume interpolation"
             : "Import sequence";
}

void open_given_file(Data& data, const fs::path& file) {
  // Must come before the assignment below, since it copies the pointer that the assignment
  // replaces.
  const RestoreDialogs restore{data, data.dialogs};
  data.dialogs =
      std::make_shared<GivenFileAnswer>(restore.shown, QString::fromStdString(fs::absolute(file).string()));
  // The given file can answer only a dialog asked before run_tool returns, because the session's
  // own dialogs are put back right after.
  run_tool(data, tool_for_file(file));
}

}  // namespace app
