#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <chrono>

// A drawing area. Its Canvas holds the picture at the size the paint box is declared with, in the
// layout's pixels, so that drawing coordinates do not change with the screen's density or the
// form's font; the paint box shows it whenever the window system asks, scaled with the window,
// each canvas pixel a block of device pixels, never blurred. While a long drawing holds the event
// loop, the paint box brings the changed picture to the screen at the display's pace, without
// handling any input.
class TPaintBox : public TControl {
public:
    struct TNative;

    TPaintBox(std::string name, int width, int height);

    TCanvas Canvas;

    // For the windowing system's port: every time it has brought the canvas to the screen, whatever
    // asked it to.
    void Painted();

private:
    void CanvasChanged();

    std::chrono::steady_clock::time_point lastShown_{};
    bool showDue_ = false; // the port was asked to show the canvas once the event loop runs
};
