#pragma once

#include "Graphics.h"
#include "Guarded.h"

#include <QWidget>

#include <chrono>

// A drawing area. Its Canvas holds the picture, one canvas pixel per device pixel of the screen
// (so drawing coordinates do not change with the screen's scaling), and the paint box shows it
// whenever the window system asks. While a long drawing holds the event loop, the paint box
// brings the changed picture to the screen at the display's pace, without handling any input.
class TPaintBox : public TGuarded<QWidget> {
public:
    explicit TPaintBox(QWidget* parent);

    TCanvas Canvas;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void CanvasChanged();

    Clock::time_point lastShown_;
    bool changesScheduled_ = false; // an update() is queued for what was drawn since lastShown_
};
