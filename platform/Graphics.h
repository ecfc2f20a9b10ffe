#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A colour as 0x00BBGGRR, or the desktop's button-face colour, which no RGB value names.
enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clRed = 0x0000FF,
    clWhite = 0xFFFFFF,
    clBtnFace = 0xFF00000F,
};

// The RGB value of a colour; the button face comes from the desktop's palette.
QRgb ColorToRGB(TColor color);

// A rectangle by its edges; the right and bottom edges are outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

// Drawing on an image of device pixels. The owner of the canvas shows the image; OnChange tells
// it the picture has changed, so that it can bring it to the screen.
class TCanvas {
public:
    explicit TCanvas(int width, int height);

    TBrush Brush;
    TPen Pen;
    std::function<void()> OnChange;

    void FillRect(const TRect& rect);
    // The ellipse inscribed in the rectangle: outline with the pen, inside with the brush, no
    // anti-aliasing, every pixel within the rectangle.
    void Ellipse(int left, int top, int right, int bottom);
    // Points outside the image are dropped, as on a window.
    void SetPixel(int x, int y, TColor color);
    TColor GetPixel(int x, int y) const;

    // Direct access for plotting in bulk: row y starts at Bits() + y * Stride(), one QRgb a pixel.
    QRgb* Bits();
    int Stride() const { return static_cast<int>(image_.bytesPerLine() / qsizetype{sizeof(QRgb)}); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    void Changed();

    const QImage& Image() const { return image_; }

private:
    // The last ellipse drawn, as Qt's raster engine drew it: its rectangle, pen and brush, and its
    // pixels as runs along the rows. Drawing the same ellipse again copies the runs, a fraction of
    // the time Qt takes to draw it (a run draws the same one every time).
    struct EllipseImage {
        struct Run {
            int X = 0;
            int Y = 0;
            std::vector<QRgb> Pixels;
        };

        // What the pixels depend on: the colours as they are now (the button face follows the
        // desktop's palette), not their names.
        TRect Bounds;
        int PenWidth = 0;
        QRgb PenColor = 0;
        QRgb BrushColor = 0;
        std::vector<Run> Runs;

        bool Draws(const TRect& bounds, int penWidth, QRgb penColor, QRgb brushColor) const;
    };

    static std::shared_ptr<const EllipseImage> DrawEllipse(const TRect& bounds, int penWidth, QRgb penColor,
                                                           QRgb brushColor);

    QImage image_;
    std::shared_ptr<const EllipseImage> lastEllipse_;
};
