#include "PaintBoxWidget.h"

#include "ExtCtrls.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

// About the refresh rate of a display: drawing that changes faster is shown once a frame.
constexpr auto kFrameInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

} // namespace

QImage CanvasImage(const TCanvas& canvas)
{
    // A canvas pixel is 0xFFRRGGBB, Qt's RGB32.
    return QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                  qsizetype{canvas.Stride()} * qsizetype{sizeof(TPixel)}, QImage::Format_RGB32);
}

PaintBoxWidget::PaintBoxWidget(TPaintBox& paintBox, QWidget* parent) : TGuarded(parent), paintBox_(paintBox)
{
    paintBox_.Canvas.OnChange = [this] { CanvasChanged(); };
}

void PaintBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage picture = CanvasImage(paintBox_.Canvas);
    // The target, in the painter's logical pixels, covers exactly the picture's device pixels.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / devicePixelRatioF()), picture);
}

void PaintBoxWidget::resizeEvent(QResizeEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const int width = static_cast<int>(std::ceil(event->size().width() * ratio));
    const int height = static_cast<int>(std::ceil(event->size().height() * ratio));
    TCanvas& canvas = paintBox_.Canvas;
    if (canvas.Width() == width && canvas.Height() == height)
        return;
    canvas = TCanvas(width, height);
    canvas.OnChange = [this] { CanvasChanged(); };
}

void PaintBoxWidget::CanvasChanged()
{
    // Called for every change, thousands of times a second in a long run, so the common case is
    // one clock reading. repaint() paints at once: the run holds the event loop, and nothing but
    // this paint happens until it returns.
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ >= kFrameInterval) {
        lastShown_ = now;
        changesScheduled_ = false;
        repaint();
    } else if (!changesScheduled_) {
        // Changes made within a frame of the last one are shown by the next frame, or once the
        // event loop runs again.
        changesScheduled_ = true;
        update();
    }
}
