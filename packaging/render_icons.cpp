// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon for the desktop at the sizes given, with the code that draws
// the window icon, so every size is the same picture drawn cleanly (no scaled bitmap):
//   korvane_render_icons FOLDER NAME SIZE...
// writes FOLDER/<size>x<size>/apps/NAME.png, the layout of the hicolor icon theme.
#include <QDir>
#include <QImage>
#include <QString>
#include <iostream>

#include "app/icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: korvane_render_icons FOLDER NAME SIZE...\n";
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    bool whole = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&whole);
    if (!whole || size < 1) {
      std::cerr << "korvane_render_icons: " << argv[i] << " is not a size\n";
      return 2;
    }
    const QString apps = QString("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = apps + "/" + name + ".png";
    if (!QDir().mkpath(apps) || !app::icon_image(size).save(file, "PNG")) {
      std::cerr << "korvane_render_icons: cannot write " << file.toStdString() << "\n";
      return 1;
    }
  }
  return 0;
}
