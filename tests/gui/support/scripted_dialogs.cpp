// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/support/scripted_dialogs.h"

#include <stdexcept>

namespace testing_support {

// Stands in for the user: each dialog call first records itself in shown, then takes its answer
// from the front of one queue shared by all kinds. error and info only record. next checks the
// type of the front answer and throws if it does not fit, so tests must queue answers in the order
// the dialogs appear: with a bool queued before a path, open_file throws although a path is
// waiting.
template <class Answer>
Answer ScriptedDialogs::next(const QString& kind, const QString& title) {
  if (m_answers.empty() || !std::holds_alternative<Answer>(m_answers.front()))
    throw std::logic_error("No scripted answer for the " + kind.toStdString() + " dialog \"" +
                           title.toStdString() + "\"");
  Answer answer = std::get<Answer>(m_answers.front());
  // The answer was copied out first, because popping destroys the element it came from.
  m_answers.pop_front();
  return answer;
}

void ScriptedDialogs::error(const QString& title, const QString& text) {
  shown.push_back({"error", title, text});
}

void ScriptedDialogs::info(const QString& title, const QString& text) {
  shown.push_back({"info", title, text});
}

bool ScriptedDialogs::ask_yes_no(const QString& title, const QString& text) {
  shown.push_back({"yes_no", title, text});
  return next<bool>("yes_no", title);
}

app::YesNoCancel ScriptedDialogs::ask_yes_no_cancel(const QString& title, const QString& text) {
  shown.push_back({"yes_no_cancel", title, text});
  return next<app::YesNoCancel>("yes_no_cancel", title);
}

app::SaveChoice ScriptedDialogs::ask_save(const QString& title, const QString& text) {
  shown.push_back({"save", title, text});
  return next<app::SaveChoice>("save", title);
}

QString ScriptedDialogs::open_file(const app::FileRequest& request) {
  shown.push_back({"open_file", request.title, request.initialdir});
  // Stored before the answer is taken, so the request can be inspected even when next throws.
  last_file_request = request;
  return next<QString>("open_file", request.title);
}

QString ScriptedDialogs::save_file(const app::FileRequest& request) {
  shown.push_back({"save_file", request.title, request.initialdir});
  last_file_request = request;
  return next<QString>("save_file", request.title);
}

QString ScriptedDialogs::choose_folder(const QString& title, const QString& initialdir) {
  shown.push_back({"choose_folder", title, initialdir});
  return next<QString>("choose_folder", title);
}

}  // namespace testing_support
