/*
 * Paints rectangles, ellipses and single pixels into an in-memory 32-bit image, turning each
 * TColor into a QRgb first. Qt renders an ellipse once on a scratch image, which is cut into
 * horizontal runs of painted pixels and kept; a following call with the same rectangle, pen width
 * and resolved colours only copies those runs. FillRect and Ellipse end in Changed, which runs the
 * owner's OnChange, while SetPixel and writes through Bits leave that call to the caller.
 */
#include "Graphics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <tuple>

QRgb ColorToRGB(TColor color)
{
    // Tested before the byte split below, which would read 0xFF00000F as a dark red (15, 0, 0).
    if (color == clBtnFace) {
        // The classic desktop's value while no application, and so no palette, exists.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                   ? QGuiApplication::palette().color(QPalette::Button).rgb()
                   : qRgb(240, 240, 240);
    }
    // Red is the lowest byte of a TColor but not of a QRgb: clRed, 0x0000FF, becomes 0xFFFF0000.
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TCanvas::TCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32)
{
    // A new QImage starts with uninitialised pixels.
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
    const TRect bounds{left, top, right, bottom};
    const QRgb penColor = ColorToRGB(Pen.Color);
    const QRgb brushColor = ColorToRGB(Brush.Color);
    if (!lastEllipse_ || !lastEllipse_->Draws(bounds, Pen.Width, penColor, brushColor))
        lastEllipse_ = DrawEllipse(bounds, Pen.Width, penColor, brushColor);
    QRgb* const bits = Bits();
    for (const EllipseImage::Run& run : lastEllipse_->Runs) {
        // Clipped to the image, which the cached runs need not fit.
        if (run.Y >= Height())
            continue;
        // On an image 100 wide, a run of 10 pixels at X 95 ends at 100 and copies 5; one starting
        // at 120 has its end before its start and is skipped.
        const int first = std::max(run.X, 0);
        const int end = std::min(run.X + static_cast<int>(run.Pixels.size()), Width());
        if (first < end)
            std::copy(run.Pixels.begin() + (first - run.X), run.Pixels.begin() + (end - run.X),
                      bits + run.Y * Stride() + first);
    }
    Changed();
}

bool TCanvas::EllipseImage::Draws(const TRect& bounds, int penWidth, QRgb penColor, QRgb brushColor) const
{
    return std::tie(Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom, PenWidth, PenColor, BrushColor) ==
           std::tie(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom, penWidth, penColor, brushColor);
}

std::shared_ptr<const TCanvas::EllipseImage> TCanvas::DrawEllipse(const TRect& bounds, int penWidth, QRgb penColor,
                                                                  QRgb brushColor)
{
    auto ellipse = std::make_shared<EllipseImage>();
    ellipse->Bounds = bounds;
    ellipse->PenWidth = penWidth;
    ellipse->PenColor = penColor;
    ellipse->BrushColor = brushColor;
    // A pen wider than a pixel reaches beyond the rectangle by half its width.
    const int margin = penWidth;
    // Left and top stop at 0 because the scratch image starts there; right and bottom may pass the
    // canvas, whose size is unknown here, so Ellipse clips them.
    const TRect area{std::max(bounds.Left - margin, 0), std::max(bounds.Top - margin, 0), bounds.Right + margin,
                     bounds.Bottom + margin};
    // An ellipse wholly left of or above the image gives no runs, yet is still cached under its
    // key.
    if (area.Right <= area.Left || area.Bottom <= area.Top)
        return ellipse;
    // Drawn at its place on a transparent image: the pixels Qt paints are the opaque ones.
    QImage scratch(area.Right, area.Bottom, QImage::Format_ARGB32);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        // Smoothed edges would be partly transparent, and the scan below would take them as
        // painted and copy them unblended.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen{QColor(penColor)};
        pen.setWidth(penWidth);
        painter.setPen(pen);
        painter.setBrush(QColor(brushColor));
        // A 1-pixel outline of a QRect covers one pixel more than the rectangle to the right and
        // below, so the rectangle given to Qt is one pixel smaller.
        painter.drawEllipse(
            QRect(bounds.Left, bounds.Top, bounds.Right - bounds.Left - 1, bounds.Bottom - bounds.Top - 1));
    }
    for (int y = area.Top; y < area.Bottom; ++y) {
        const auto* const row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = area.Left; x < area.Right;) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int first = x;
            // Stops one past the run: painted pixels 3 to 6 give first 3, x 7 and four colours.
            while (x < area.Right && qAlpha(row[x]) != 0)
                ++x;
            ellipse->Runs.push_back({first, y, std::vector<QRgb>(row + first, row + x)});
        }
    }
    return ellipse;
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    Bits()[y * Stride() + x] = ColorToRGB(color);
}

TColor TCanvas::GetPixel(int x, int y) const
{
    // The point must lie inside the image. A pixel painted with clBtnFace reads back as its plain
    // RGB value, not as clBtnFace.
    const QRgb rgb = image_.pixel(x, y);
    return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

QRgb* TCanvas::Bits()
{
    return reinterpret_cast<QRgb*>(image_.bits());
}

void TCanvas::Changed()
{
    // Calling an empty std::function would throw.
    if (OnChange)
        OnChange();
}
