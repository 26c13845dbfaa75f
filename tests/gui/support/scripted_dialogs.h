// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog service for GUI tests: answers come from a queue, in order, and every dialog
// shown is recorded (kind, title, text). A dialog that needs an answer when none of its
// kind is queued throws std::logic_error, so a test never hangs on a hidden question.
#pragma once

#include <deque>
#include <variant>
#include <vector>

#include "app/dialogs.h"

namespace testing_support {

class ScriptedDialogs : public app::Dialogs {
 public:
  struct Shown {
    QString kind;  // "error", "info", "yes_no", "yes_no_cancel", "save", "open_file", "save_file",
                   // "choose_folder"
    QString title;
    QString text;  // the message, or the initial folder of a file dialog
  };

  void answer_yes_no(bool yes) { m_answers.emplace_back(yes); }
  void answer_yes_no_cancel(app::YesNoCancel answer) { m_answers.emplace_back(answer); }
  void answer_save(app::SaveChoice answer) { m_answers.emplace_back(answer); }
  /// The path a file or folder dialog returns; empty for a cancelled dialog.
  void answer_path(const QString& path) { m_answers.emplace_back(path); }
  std::size_t unanswered() const { return m_answers.size(); }

  std::vector<Shown> shown;
  /// The last file dialog's request.
  app::FileRequest last_file_request;

  void error(const QString& title, const QString& text) override;
  void info(const QString& title, const QString& text) override;
  bool ask_yes_no(const QString& title, const QString& text) override;
  app::YesNoCancel ask_yes_no_cancel(const QString& title, const QString& text) override;
  app::SaveChoice ask_save(const QString& title, const QString& text) override;
  QString open_file(const app::FileRequest& request) override;
  QString save_file(const app::FileRequest& request) override;
  QString choose_folder(const QString& title, const QString& initialdir) override;

 private:
  template <class Answer>
  Answer next(const QString& kind, const QString& title);
  std::deque<std::variant<bool, app::YesNoCancel, app::SaveChoice, QString>> m_answers;
};

}  // namespace testing_support
