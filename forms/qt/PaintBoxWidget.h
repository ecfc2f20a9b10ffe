#pragma once

#include "Guarded.h"

#include <QImage>
#include <QWidget>

#include <chrono>

class TCanvas;
class TPaintBox;

// A view of a canvas's pixels as an image, valid while the canvas is unchanged in size.
QImage CanvasImage(const TCanvas& canvas);

// The Qt widget behind a TPaintBox: it shows the paint box's canvas whenever Qt asks, gives the
// paint box a canvas of its device size whenever that changes, and brings changes made while the
// event loop is held to the screen once a frame.
class PaintBoxWidget : public TGuarded<QWidget> {
public:
    PaintBoxWidget(TPaintBox& paintBox, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void CanvasChanged();

    TPaintBox& paintBox_;
    Clock::time_point lastShown_;
    bool changesScheduled_ = false; // an update() is queued for what was drawn since lastShown_
};
