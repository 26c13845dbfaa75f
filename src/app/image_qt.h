// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where images cross between the image library and Qt. Both directions copy
// the pixels: an Image owns its buffer, and a QImage must not outlive what it points into.
#pragma once

#include <QImage>

#include "imaging/image.h"

namespace app {

/// An L image becomes Grayscale8, RGB becomes RGB888, RGBA becomes RGBA8888.
QImage to_qimage(const imaging::Image& image);

/// The image in the pixel format the screen draws from (RGB32, or premultiplied ARGB32
/// with alpha), so that a QPixmap made from it needs no conversion on the GUI thread. May
/// be called on any thread.
QImage to_display_qimage(const imaging::Image& image);
/// The same written into `out`, whose pixels are kept and overwritten when it already has
/// the size and format (a QImage shared with a pixmap is copied first, as Qt does).
void to_display_qimage_into(const imaging::Image& image, QImage& out);

/// Grey images become L, images with alpha RGBA, all others RGB.
imaging::Image from_qimage(const QImage& image);

}  // namespace app
