#pragma once

// How a drawing area shows its canvas on a screen of any density: scaled to its size in device
// pixels by nearest neighbour, each device pixel the colour of one canvas pixel that it covers,
// never a blend, so that each canvas pixel shows as a block of device pixels. Windowing systems
// pick the canvas pixel of a device pixel by rules of their own where the scale is not a whole
// number (Qt's, at 1.25, is not the pixel under the device pixel's centre); every such rule keeps
// to the pixels the device pixel covers, and shows each canvas pixel at the centre of its block.

#include "Graphics.h"
#include "WindowDriver.h"

#include <cstdint>

// The device pixel at the centre of the block that canvas pixel `pixel` of `pixels` becomes on
// `devices` device pixels; and, the other way round, the first and last canvas pixels that device
// pixel `device` covers.
constexpr int DevicePixelAtTheCentre(int pixel, int pixels, int devices)
{
    return static_cast<int>((2 * std::int64_t{pixel} + 1) * devices / (2 * std::int64_t{pixels}));
}
constexpr int FirstPixelCovered(int device, int devices, int pixels)
{
    return static_cast<int>(std::int64_t{device} * pixels / devices);
}
constexpr int LastPixelCovered(int device, int devices, int pixels)
{
    return static_cast<int>(((std::int64_t{device} + 1) * pixels - 1) / devices);
}

// What a drawing area shows, read back on the canvas's grid of width × height: the device pixel
// at the centre of each canvas pixel's block.
inline TShownPicture OnTheCanvasGrid(const TShownPicture& shown, int width, int height)
{
    TShownPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Pixels.push_back(shown.At(DevicePixelAtTheCentre(x, width, shown.Width),
                                              DevicePixelAtTheCentre(y, height, shown.Height)));
    return picture;
}

// Whether the device pixels show the canvas by nearest neighbour: every canvas pixel at the centre
// of its block, and every device pixel the colour of a canvas pixel it covers.
inline bool ShowsByNearestNeighbour(const TShownPicture& shown, const TCanvas& canvas)
{
    const auto canvasPixel = [&](int x, int y) { return canvas.Bits()[std::int64_t{y} * canvas.Stride() + x] | 0xFF000000u; };
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (shown.At(DevicePixelAtTheCentre(x, canvas.Width(), shown.Width),
                         DevicePixelAtTheCentre(y, canvas.Height(), shown.Height)) != canvasPixel(x, y))
                return false;
    for (int y = 0; y < shown.Height; ++y) {
        for (int x = 0; x < shown.Width; ++x) {
            bool covered = false;
            for (int cy = FirstPixelCovered(y, shown.Height, canvas.Height());
                 !covered && cy <= LastPixelCovered(y, shown.Height, canvas.Height()); ++cy)
                for (int cx = FirstPixelCovered(x, shown.Width, canvas.Width());
                     !covered && cx <= LastPixelCovered(x, shown.Width, canvas.Width()); ++cx)
                    covered = shown.At(x, y) == canvasPixel(cx, cy);
            if (!covered)
                return false;
        }
    }
    return true;
}
