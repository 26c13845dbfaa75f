// SPDX-License-Identifier: GPL-3.0-or-later
// tkdlg: one of four standard dialogs described by a request record, for tools that keep
// their dialogs in tables (the register tool). It goes through the dialog service.
#pragma once

#include <QString>
#include <variant>
#include <vector>

#include "app/dialogs.h"

namespace app {

struct Data;

enum class DialogName { choose_folder, save_file, open_file, yes_no };

/// Each dialog uses only its own fields: choose_folder (initialdir, title), save_file
/// (initialdir, title, filetypes, defaultextension), open_file (initialdir, title,
/// filetypes), yes_no (title, message).
struct DialogRequest {
  DialogName name = DialogName::open_file;
  QString initialdir;
  QString title;
  std::vector<FileType> filetypes;
  QString defaultextension;
  QString message;
};

/// The answer: the chosen path (empty when cancelled) for the three file dialogs, true
/// for yes and false for no for the question.
std::variant<QString, bool> tkdlg(Data& data, const DialogRequest& dlg);

}  // namespace app
