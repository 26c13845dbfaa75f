// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/icon.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace app {

QImage icon_image(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 32-unit grid: at 32 pixels every strip is one pixel wide.
  p.scale(size / 32.0, size / 32.0);

  // The print: a rounded card of interlaced strips, one colour per view.
  const QRectF card(1.5, 1.5, 29, 29);
  QPainterPath outline;
  outline.addRoundedRect(card, 6, 6);
  p.setClipPath(outline);
  static const QColor views[] = {QColor("#d7263d"), QColor("#f49d37"), QColor("#f5d547"),
                                 QColor("#3fa34d"), QColor("#2e86ab"), QColor("#5b4b8a")};
  for (int column = 0; column < 32; column += 4)
    for (int band = 0; band < 4; ++band)
      p.fillRect(QRectF(column + band, 0, 1, 32), views[(column / 4 + band) % 6]);

  // The lenses: a row of cylindrical ridges catching the light along the top.
  for (int column = 0; column < 32; column += 4) {
    QLinearGradient shine(column, 0, column + 4, 0);
    shine.setColorAt(0.0, QColor(255, 255, 255, 20));
    shine.setColorAt(0.35, QColor(255, 255, 255, 150));
    shine.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.fillRect(QRectF(column, 0, 4, 32), shine);
  }
  p.setClipping(false);

  // A dark "K" for Korvane, with a light edge so it reads on every strip.
  QPainterPath letter;
  letter.moveTo(10, 8);
  letter.lineTo(10, 24);
  letter.moveTo(22, 8);
  letter.lineTo(12, 16.5);
  letter.lineTo(22, 24);
  p.setPen(QPen(QColor(255, 255, 255, 230), 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(letter);
  p.setPen(QPen(QColor("#1b1f3b"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(letter);

  p.setPen(QPen(QColor("#1b1f3b"), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
  p.end();
  return image;
}

QImage icon_image_32() { return icon_image(32); }

QByteArray get_icon_32() {
  static const QByteArray png = [] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon_image_32().save(&buffer, "PNG");
    return bytes;
  }();
  return png;
}

QIcon app_icon() {
  QImage image;
  image.loadFromData(get_icon_32(), "PNG");
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace app
