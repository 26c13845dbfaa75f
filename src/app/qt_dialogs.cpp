// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where QMessageBox and QFileDialog are used.
#include "app/qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace app {

// Turns the program's questions and file requests into Qt dialogs over the parent window, and Qt's
// answers back into plain values: a bool, an enum or a path. Opening and saving share
// run_file_dialog, which gets its type list from name_filter. The other calls use Qt's ready-made
// boxes, except ask_save, which builds its own to label the buttons. Each question blocks its
// caller until the user answers.
QString name_filter(const std::vector<FileType>& filetypes) {
  QStringList filters;
  for (const FileType& type : filetypes) {
    QStringList patterns;
    for (const QString& pattern : type.patterns) patterns << (pattern == "*.*" ? QString("*") : pattern);
    filters << type.name + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

void QtDialogs::error(const QString& title, const QString& text) {
  QMessageBox::critical(m_parent, title, text);
}

void QtDialogs::info(const QString& title, const QString& text) {
  QMessageBox::information(m_parent, title, text);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
  // Yes is the default button, so Enter accepts; every answer other than Yes counts as no.
  return QMessageBox::question(m_parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

YesNoCancel QtDialogs::ask_yes_no_cancel(const QString& title, const QString& text) {
  const auto answer = QMessageBox::question(
      m_parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return YesNoCancel::yes;
  if (answer == QMessageBox::No) return YesNoCancel::no;
  return YesNoCancel::cancel;
}

SaveChoice QtDialogs::ask_save(const QString& title, const QString& text) {
  // Starts without standard buttons, so the three added below are the only ones. The box owns
  // them, and their pointers stay valid for the comparisons after exec().
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, m_parent);
  QPushButton* save = box.addButton("Save", QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("Don't save", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  // Escape and the close box give the escape button.
  if (box.clickedButton() == save) return SaveChoice::save;
  if (box.clickedButton() == discard) return SaveChoice::discard;
  // Whatever is not clearly save or discard ends as cancel, so unsaved work is dropped only on an
  // explicit click.
  return SaveChoice::cancel;
}

namespace {

QString run_file_dialog(QWidget* parent, const FileRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(mode);
  // Saving must accept a name that does not exist yet, while opening accepts only a file that
  // does.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A remembered path may be a file (a saved settings file): open in its folder.
  const QFileInfo initial(request.initialdir.isEmpty() ? QString(".") : request.initialdir);
  dialog.setDirectory(initial.isFile() ? initial.absolutePath() : initial.absoluteFilePath());
  if (!request.filetypes.empty()) dialog.setNameFilter(name_filter(request.filetypes));
  if (!request.defaultextension.isEmpty()) {
    QString suffix = request.defaultextension;
    // Qt puts the dot in itself: ".png" is passed as "png", and a typed "cal" comes back as
    // "cal.png".
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
  }
  // Comes after setDirectory, because a bare file name is looked up in the dialog's current
  // folder.
  if (!request.initialfile.isEmpty()) dialog.selectFile(request.initialfile);
  // An empty string means that the user cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

QString QtDialogs::open_file(const FileRequest& request) {
  return run_file_dialog(m_parent, request, QFileDialog::AcceptOpen);
}

QString QtDialogs::save_file(const FileRequest& request) {
  return run_file_dialog(m_parent, request, QFileDialog::AcceptSave);
}

QString QtDialogs::choose_folder(const QString& title, const QString& initialdir) {
  return QFileDialog::getExistingDirectory(m_parent, title, initialdir.isEmpty() ? QString(".") : initialdir);
}

}  // namespace app
