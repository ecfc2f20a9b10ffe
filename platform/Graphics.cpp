#include "Graphics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

QRgb ColorToRGB(TColor color)
{
    if (color == clBtnFace) {
        // The classic desktop's value while no application, and so no palette, exists.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                   ? QGuiApplication::palette().color(QPalette::Button).rgb()
                   : qRgb(240, 240, 240);
    }
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TCanvas::TCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32)
{
    image_.fill(ColorToRGB(clBtnFace));
}

void TCanvas::FillRect(const TRect& rect)
{
    QPainter painter(&image_);
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
                     QColor(ColorToRGB(Brush.Color)));
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(ColorToRGB(Pen.Color)));
    pen.setWidth(Pen.Width);
    painter.setPen(pen);
    painter.setBrush(QColor(ColorToRGB(Brush.Color)));
    // A 1-pixel outline of a QRect covers one pixel more than the rectangle to the right and
    // below, so the rectangle given to Qt is one pixel smaller.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    Changed();
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    Bits()[y * Stride() + x] = ColorToRGB(color);
}

TColor TCanvas::GetPixel(int x, int y) const
{
    const QRgb rgb = image_.pixel(x, y);
    return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

QRgb* TCanvas::Bits()
{
    return reinterpret_cast<QRgb*>(image_.bits());
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange();
}
