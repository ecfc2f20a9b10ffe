#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <chrono>

// A drawing area. Its Canvas holds the picture, one canvas pixel per device pixel of the screen (so
// drawing coordinates do not change with the screen's scaling), and the paint box shows it whenever
// the window system asks. While a long drawing holds the event loop, the paint box brings the
// changed picture to the screen at the display's pace, without handling any input.
class TPaintBox : public TControl {
public:
    struct TNative;

    explicit TPaintBox(std::string name);

    // Made anew, with the device size of the control, whenever that changes.
    TCanvas Canvas{0, 0};

    // For the windowing system's port: the control's size in device pixels, whenever it changes,
    // and every time it has brought the canvas to the screen, whatever asked it to.
    void Resize(int width, int height);
    void Painted();

private:
    void CanvasChanged();

    std::chrono::steady_clock::time_point lastShown_{};
    bool showDue_ = false; // the port was asked to show the canvas once the event loop runs
};
