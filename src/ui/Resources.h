// SPDX-License-Identifier: Apache-2.0
// The program's pictures, compiled into the UI library.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace resources {

// Registers the picture resources; the library is static, so nothing else
// would pull them in. Safe to call more than once.
void Init();

// The window icon in every size drawn: the application's icon once it is
// set, so that the pictures are decoded once.
QIcon AppIcon();
// The exit button's picture.
QIcon ExitIcon();
// Picture `Index` of the navigation tree's image list (0, 1, 2, 3 or 5; the
// index is the panel number). The selected look is the same picture.
QIcon TreeIcon(int Index);
// The header picture of panel number `Index`, for the dark caption strip.
QPixmap HeaderPicture(int Index);

}  // namespace resources
