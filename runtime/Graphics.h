#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A colour as 0x00BBGGRR, or one of the desktop's colours: 0xFF000000 plus its index among them.
enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clRed = 0x0000FF,
    clWhite = 0xFFFFFF,
    clWindowText = 0xFF000008,
    clBtnFace = 0xFF00000F,
};

// A pixel as a canvas stores it: 0xFFRRGGBB, one 32-bit word, the layout of Qt's RGB32 images and
// of Windows' 32-bit device-independent bitmaps (which ignore the top byte). Being a word, not
// bytes, it means the same on machines of either byte order.
using TPixel = std::uint32_t;

constexpr TPixel PixelOfRGB(int red, int green, int blue)
{
    return 0xFF000000u | static_cast<TPixel>(red) << 16 | static_cast<TPixel>(green) << 8 | static_cast<TPixel>(blue);
}

// The desktop's colours, which only the windowing layer knows: it sets them when the application
// starts and whenever the desktop changes them. Until then they are the classic desktop's. Set and
// read on the interface thread.
void SetSystemColor(TColor color, TPixel pixel);

// The pixel a colour paints; a desktop colour as the desktop has it now.
TPixel ColorToPixel(TColor color);

// A rectangle by its edges; the right and bottom edges are outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

// About the refresh rate of a display: a picture that changes faster is shown once a frame.
inline constexpr auto kFrameInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

// Drawing on an image of device pixels, the same pixels on every machine and under every windowing
// system. The owner of the canvas shows the image; OnChange tells it the picture has changed, so
// that it can bring it to the screen.
class TCanvas {
public:
    TCanvas(int width, int height);

    TBrush Brush;
    TPen Pen;
    std::function<void()> OnChange;

    // Fills the rectangle, as far as it lies on the image, with the brush.
    void FillRect(const TRect& rect);
    // The ellipse inscribed in the rectangle, not anti-aliased: every pixel whose centre lies
    // within it, those along its edge in the pen's colour and the rest in the brush's. The pen's
    // width (a pixel at least) lies inside the ellipse, so that nothing is drawn outside the
    // rectangle.
    void Ellipse(int left, int top, int right, int bottom);
    // Points outside the image are dropped, as on a window.
    void SetPixel(int x, int y, TColor color);
    // The colour of a pixel on the image, as 0x00BBGGRR. There is none outside the image: a point
    // beyond any of its edges raises std::out_of_range.
    TColor GetPixel(int x, int y) const;

    // Direct access for plotting in bulk: row y starts at Bits() + y * Stride(), one TPixel a pixel.
    TPixel* Bits() { return pixels_.data(); }
    const TPixel* Bits() const { return pixels_.data(); }
    int Stride() const { return width_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Changed();

private:
    // Columns [first, end) of row y, as far as they lie on the image.
    std::span<TPixel> RowPart(int y, std::int64_t first, std::int64_t end);

    int width_;
    int height_;
    std::vector<TPixel> pixels_;
};
