#include "PaintBoxWidget.h"

#include "ExtCtrls.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

QImage CanvasImage(const TCanvas& canvas)
{
    // A canvas pixel is 0xFFRRGGBB, Qt's RGB32.
    return QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                  qsizetype{canvas.Stride()} * qsizetype{sizeof(TPixel)}, QImage::Format_RGB32);
}

PaintBoxWidget::PaintBoxWidget(TPaintBox& paintBox, QWidget* parent) : TGuarded(parent), paintBox_(paintBox) {}

void PaintBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage picture = CanvasImage(paintBox_.Canvas);
    // The target, in the painter's logical pixels, covers exactly the picture's device pixels.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / devicePixelRatioF()), picture);
    paintBox_.Painted();
}

void PaintBoxWidget::resizeEvent(QResizeEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    paintBox_.Resize(static_cast<int>(std::ceil(event->size().width() * ratio)),
                     static_cast<int>(std::ceil(event->size().height() * ratio)));
}
