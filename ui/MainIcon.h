#pragma once

#include <QIcon>

// The program's icon: a quarter disc in a square with a few red points, 32 × 32 pixels with
// 32 bits a pixel. It is the launcher's 32-pixel icon (desktop/icons/32.png), built in, so that
// the window and the menu show the same picture.
QIcon MainIcon();
