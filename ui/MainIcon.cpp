/*
 * Loads the icon from a PNG in Qt's resource system (":/" path).
 */
#include "MainIcon.h"

#include <QPixmap>

QIcon MainIcon()
{
    return QIcon(QPixmap(QStringLiteral(":/icons/32.png")));
}
