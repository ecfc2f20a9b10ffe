#pragma once

#include "Controls.h"
#include "Graphics.h"

// A drawing area. Its Canvas holds the picture, one canvas pixel per device pixel of the screen (so
// drawing coordinates do not change with the screen's scaling), and the paint box shows it whenever
// the window system asks. While a long drawing holds the event loop, the paint box brings the
// changed picture to the screen at the display's pace, without handling any input.
class TPaintBox : public TControl {
public:
    using TControl::TControl;

    // Made anew, with the device size of the control, whenever that changes.
    TCanvas Canvas{0, 0};
};
