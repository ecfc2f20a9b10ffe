#include "ExtCtrls.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

// About the refresh rate of a display: drawing that changes faster is shown once a frame.
constexpr auto kFrameInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

} // namespace

TPaintBox::TPaintBox(QWidget* parent) : TGuarded(parent), Canvas(0, 0)
{
    Canvas.OnChange = [this] { CanvasChanged(); };
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& picture = Canvas.Image();
    // The target, in the painter's logical pixels, covers exactly the picture's device pixels.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / devicePixelRatioF()), picture);
}

void TPaintBox::resizeEvent(QResizeEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize(static_cast<int>(std::ceil(event->size().width() * ratio)),
                           static_cast<int>(std::ceil(event->size().height() * ratio)));
    if (Canvas.Image().size() == deviceSize)
        return;
    Canvas = TCanvas(deviceSize.width(), deviceSize.height());
    Canvas.OnChange = [this] { CanvasChanged(); };
}

void TPaintBox::CanvasChanged()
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
