// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog service with Qt's message boxes and file dialogs, modal over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/dialogs.h"

namespace app {

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : m_parent(parent) {}
  void error(const QString& title, const QString& text) override;
  void info(const QString& title, const QString& text) override;
  bool ask_yes_no(const QString& title, const QString& text) override;
  YesNoCancel ask_yes_no_cancel(const QString& title, const QString& text) override;
  SaveChoice ask_save(const QString& title, const QString& text) override;
  QString open_file(const FileRequest& request) override;
  QString save_file(const FileRequest& request) override;
  QString choose_folder(const QString& title, const QString& initialdir) override;

 private:
  QPointer<QWidget> m_parent;
};

/// The name filter of a type list: "Graphics (*.jpg *.tiff *.png);;All files (*)".
/// "*.*" matches every file, also those without a dot.
QString name_filter(const std::vector<FileType>& filetypes);

}  // namespace app
