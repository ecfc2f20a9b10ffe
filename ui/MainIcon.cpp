#include "MainIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon MainIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF square(1.5, 1.5, 29, 29);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(square);

    // The quarter disc about the square's bottom-left corner, its radius the side.
    painter.setPen(QPen(QColor(0, 70, 160), 1));
    painter.setBrush(QColor(150, 200, 245));
    painter.drawPie(QRectF(square.left() - square.width(), square.top(), 2 * square.width(), 2 * square.height()),
                    0, 90 * 16);

    painter.setRenderHint(QPainter::Antialiasing, false);
    constexpr QPoint kPoints[] = {{5, 24}, {10, 12}, {14, 20}, {20, 8},  {7, 6},
                                  {22, 19}, {26, 5}, {27, 26}, {17, 27}, {25, 13}};
    for (const QPoint& point : kPoints)
        painter.fillRect(QRect(point, QSize(2, 2)), QColor(255, 0, 0));
    painter.end();

    return QIcon(QPixmap::fromImage(image));
}
