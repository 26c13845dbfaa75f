// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_qt.h"

#include <cstring>

namespace app {

namespace {

// Copies pixels between imaging::Image and QImage, with an empty image on one side becoming an
// empty one on the other. to_qimage keeps the channel layout and copies whole rows, while
// to_display_qimage_into builds 32-bit pixels one at a time. from_qimage first converts to one of
// three byte layouts that match L, RGB or RGBA and then copies rows.
QImage::Format qt_format(imaging::Mode mode) {
  switch (mode) {
    case imaging::Mode::L:
      return QImage::Format_Grayscale8;
    case imaging::Mode::RGB:
      return QImage::Format_RGB888;
    case imaging::Mode::RGBA:
      return QImage::Format_RGBA8888;
    case imaging::Mode::CMYK:
      break;
  }
  return QImage::Format_Invalid;
}

}  // namespace

QImage to_qimage(const imaging::Image& image) {
  if (image.empty()) return {};
  imaging::require_colour_mode(image.mode(), "The screen");
  QImage out(image.width(), image.height(), qt_format(image.mode()));
  // Rows are copied singly because QImage pads its lines to 4 bytes: 5 RGB pixels take 15 bytes in
  // a line of 16. The image's stride must fit in such a line.
  for (int y = 0; y < image.height(); ++y) std::memcpy(out.scanLine(y), image.row(y), image.stride());
  return out;
}

QImage to_display_qimage(const imaging::Image& image) {
  QImage out;
  to_display_qimage_into(image, out);
  return out;
}

void to_display_qimage_into(const imaging::Image& image, QImage& out) {
  if (image.empty()) {
    out = QImage();
    return;
  }
  const imaging::Mode mode = image.mode();
  imaging::require_colour_mode(mode, "The screen");
  const QImage::Format format =
      mode == imaging::Mode::RGBA ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // A null `out` has size 0 and an invalid format, so it is allocated here too.
  if (out.width() != image.width() || out.height() != image.height() || out.format() != format)
    out = QImage(image.width(), image.height(), format);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* in = image.row(y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      switch (mode) {
        case imaging::Mode::L:
          line[x] = qRgb(in[x], in[x], in[x]);
          break;
        case imaging::Mode::RGB:
          line[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
          break;
        case imaging::Mode::RGBA:
          // Colours are scaled by alpha as the format demands: red 255 at alpha 128 is stored as
          // 128.
          line[x] = qPremultiply(qRgba(in[4 * x], in[4 * x + 1], in[4 * x + 2], in[4 * x + 3]));
          break;
        case imaging::Mode::CMYK:  // refused above: the screen shows a CMYK print's soft proof
          break;
      }
    }
  }
}

imaging::Image from_qimage(const QImage& image) {
  if (image.isNull()) return {};
  imaging::Mode mode = imaging::Mode::RGB;
  QImage source;
  // For 32-bit images isGrayscale looks at the pixel values, so a colour image holding only greys
  // becomes L. The alpha test keeps a grey image with transparency from losing it.
  if (image.isGrayscale() && !image.hasAlphaChannel()) {
    mode = imaging::Mode::L;
    source = image.convertToFormat(QImage::Format_Grayscale8);
  } else if (image.hasAlphaChannel()) {
    mode = imaging::Mode::RGBA;
    source = image.convertToFormat(QImage::Format_RGBA8888);
  } else {
    source = image.convertToFormat(QImage::Format_RGB888);
  }
  // The buffer starts with undefined contents, so the loop below has to fill every row.
  imaging::Image out = imaging::Image::uninitialized(source.width(), source.height(), mode);
  for (int y = 0; y < out.height(); ++y) std::memcpy(out.row(y), source.constScanLine(y), out.stride());
  return out;
}

}  // namespace app
