#pragma once

#include <QIcon>

// The program's icon: a quarter disc in a square with a few red points, 32 × 32 pixels with
// 32 bits a pixel.
QIcon MainIcon();
