// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tkdlg.h"

#include "app/data.h"

namespace app {

// Turns a request record into one call of the dialog service and passes its answer back. The
// request's name selects both the dialog and the kind of answer, so a caller must read the variant
// according to the name it sent.
std::variant<QString, bool> tkdlg(Data& data, const DialogRequest& dlg) {
  Dialogs& dialogs = *data.dialogs;
  switch (dlg.name) {
    case DialogName::choose_folder:
      return dialogs.choose_folder(dlg.title, dlg.initialdir);
    case DialogName::save_file:
      // The braces fill the service's record by position, title before folder, whereas
      // DialogRequest declares the folder first. Both are QStrings, so swapping them would still
      // compile.
      return dialogs.save_file({dlg.title, dlg.initialdir, dlg.filetypes, dlg.defaultextension, {}});
    case DialogName::open_file:
      return dialogs.open_file({dlg.title, dlg.initialdir, dlg.filetypes, {}, {}});
    case DialogName::yes_no:
      return dialogs.ask_yes_no(dlg.title, dlg.message);
  }
  // Reached only when name holds a value outside the four enumerators; the empty path then reads
  // like a cancelled file dialog.
  return QString();
}

}  // namespace app
