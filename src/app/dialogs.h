// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog service: every message box and file dialog of the program goes through this
// interface, so tests can answer them. The application installs QtDialogs; the GUI tests
// install a scripted service that returns queued answers and records what was shown.
//
// File dialogs return the chosen path, or an empty text when the user cancels. An empty
// `initialdir` opens the working folder; one that names a file opens its folder.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace app {

/// One entry of a file dialog's type list: ("Graphics", {"*.jpg", "*.tiff", "*.png"}).
struct FileType {
  QString name;
  QStringList patterns;
};

struct FileRequest {
  QString title;
  QString initialdir;
  std::vector<FileType> filetypes;
  /// Added to a typed name without extension (save dialogs), with its dot: ".png".
  QString defaultextension;
  /// Name proposed in a save dialog.
  QString initialfile;
};

enum class YesNoCancel { yes, no, cancel };

/// The answers to a question about unsaved work.
enum class SaveChoice { save, discard, cancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  /// Error message (error icon), one "OK" button.
  virtual void error(const QString& title, const QString& text) = 0;
  /// Information message, one "OK" button.
  virtual void info(const QString& title, const QString& text) = 0;
  /// Question with "Yes" and "No"; true for yes. Closing the box counts as no.
  virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
  /// Question with "Yes", "No" and "Cancel". Closing the box counts as cancel.
  virtual YesNoCancel ask_yes_no_cancel(const QString& title, const QString& text) = 0;
  /// Question about unsaved work with "Save", "Don't save" and "Cancel" ("Save" is the
  /// default). Escape and closing the box count as cancel.
  virtual SaveChoice ask_save(const QString& title, const QString& text) = 0;
  virtual QString open_file(const FileRequest& request) = 0;
  /// Save dialog; the platform asks before a file is overwritten.
  virtual QString save_file(const FileRequest& request) = 0;
  virtual QString choose_folder(const QString& title, const QString& initialdir) = 0;
};

}  // namespace app
