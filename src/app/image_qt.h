// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where images cross between the image library and Qt. Both directions copy
// the pixels: an Image owns its buffer, and a QImage must not outlive what it points into.
#pragma once

#include <QImage>

#include "imaging/image.h"

namespace app {

/// An L image becomes Grayscale8, RGB becomes RGB888, RGBA becomes RGBA8888.
QImage to_qimage(const imaging::Image& image);

/// The same pixels in the format the screen draws (RGB32, or premultiplied ARGB32 with
/// alpha), so that making a pixmap of it is a plain copy. Safe off the GUI thread: panels
/// prepare their images with it while the window keeps painting.
QImage to_display_qimage(const imaging::Image& image);

/// Grey images become L, images with alpha RGBA, all others RGB.
imaging::Image from_qimage(const QImage& image);

}  // namespace app
