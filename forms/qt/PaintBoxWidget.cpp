#include "PaintBoxWidget.h"

#include "ExtCtrls.h"

#include <QPainter>

QImage CanvasImage(const TCanvas& canvas)
{
    // A canvas pixel is 0xFFRRGGBB, Qt's RGB32.
    return QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                  qsizetype{canvas.Stride()} * qsizetype{sizeof(TPixel)}, QImage::Format_RGB32);
}

PaintBoxWidget::PaintBoxWidget(TPaintBox& paintBox, QWidget* parent) : TGuarded(parent), paintBox_(paintBox) {}

void PaintBoxWidget::paintEvent(QPaintEvent*)
{
    // Without smooth transformation, Qt scales the picture to the widget's device pixels by
    // nearest neighbour.
    QPainter painter(this);
    painter.drawImage(rect(), CanvasImage(paintBox_.Canvas));
    paintBox_.Painted();
}
