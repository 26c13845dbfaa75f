// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon: a 32 × 32 RGBA image drawn by the program itself (a lenticular sheet
// over interlaced colour strips), so no image file has to travel with it. The desktop's
// icons of every size are drawn by the same code when the package is built.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace app {

/// The icon drawn at `size` × `size` pixels.
QImage icon_image(int size);
/// The icon drawn at 32 × 32 pixels.
QImage icon_image_32();
/// The icon as PNG file bytes.
QByteArray get_icon_32();
/// The icon of the main window and of every text window.
QIcon app_icon();

}  // namespace app
