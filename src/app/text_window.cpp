// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_window.h"

#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/data.h"
#include "app/icon.h"
#include "app/main_window.h"
#include "app/window_geometry.h"
#include "lenticular/help_text.h"

namespace app {

namespace {
// Lays a help text out in a read-only editor inside its own top-level window, and closes such
// windows again. disp_text returns as soon as the window is shown and keeps no list of what it
// opened: the parent link to data.root is the only record, and close_help_windows finds the
// windows by walking the root's direct children. This colour reaches the window, the text area and
// the button through one style sheet.
const char* const background = "#ffebcd";
}

// The returned pointer is valid only until the window is closed, because closing also deletes it.
QWidget* disp_text(Data& data, const std::string& text) {
  // The number of these lines, counted before the editor wraps any of them, also decides the
  // window's size below.
  const std::vector<std::string> lines = lenticular::help_text_lines(text);
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  // Without this the last newline would show as an extra blank line. The test is needed because
  // pop_back on an empty string is undefined.
  if (!joined.empty()) joined.pop_back();

  // Qt::Window makes this a separate window although it has a parent; the parent still owns it and
  // deletes it when the main window goes.
  auto* window = new QWidget(data.root, Qt::Window);
  // The style sheet's #text_window selector matches this name, so the two must change together.
  window->setObjectName("text_window");
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(data.root_title);
  window->setWindowIcon(app_icon());
  window->setStyleSheet(
      QString("QWidget#text_window, QPlainTextEdit, QPushButton { background: %1; }").arg(background));

  auto* area = new QPlainTextEdit(window);
  area->setReadOnly(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Breaks between words where it can, and inside a word only when that word alone is wider than
  // the line.
  area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // A permanent scroll bar keeps the width left for the text the same for short and long texts.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The texts are laid out in columns (banners, tables), so they need a fixed-width font
  // small enough for 120 columns in the window.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A size in pixels does not vary with the screen's dots-per-inch setting, as one in points
  // would.
  font.setPixelSize(13);
  area->setFont(font);
  area->setPlainText(QString::fromStdString(joined));

  auto* ok = new QPushButton("OK", window);
  const QFontMetrics metrics(ok->font());
  // Room for ten zeros in the button's own font plus 12 pixels, so the button grows with the font.
  ok->setFixedWidth(metrics.horizontalAdvance(QString(10, '0')) + 12);
  ok->setFixedHeight(metrics.height() + 10);
  QObject::connect(ok, &QPushButton::clicked, window, &QWidget::close);

  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 2);
  layout->setSpacing(2);
  // Stretch 1 against the button's 0 gives the text all the spare height when the window is
  // resized.
  layout->addWidget(area, 1);
  layout->addWidget(ok, 0, Qt::AlignHCenter);

  // The window stays below the main window's menu bar, where it would hide the menus.
  int top = 0;
  // The menu bar's lower edge in screen coordinates; top stays 0 when there is no menu bar.
  if (data.menubar) top = data.menubar->mapToGlobal(QPoint(0, data.menubar->height())).y();
  const WindowGeometry g =
      text_window_geometry(data.screen_width, data.screen_height, static_cast<int>(lines.size()), top);
  window->resize(g.width, g.height);
  window->move(g.x, g.y);
  window->show();
  return window;
}

void close_help_windows(Data& data) {
  if (!data.root) return;
  // findChildren returns a separate list, so closing windows inside the loop does not disturb the
  // iteration.
  for (QWidget* child : data.root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Widgets embedded in the main window are direct children too and must stay.
    if (!child->isWindow()) continue;
    child->close();
    // Also deletes owned windows that lack WA_DeleteOnClose. For a text window this repeats the
    // request made by close(), which has no further effect, since deletion waits for the event
    // loop and happens once.
    child->deleteLater();
  }
}

}  // namespace app
