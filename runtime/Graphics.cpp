#include "Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kSystemColorFlag = 0xFF000000;

// The desktop's colours by index, as the classic desktop has them until the windowing layer says
// otherwise: only those the program names differ from black.
std::array<TPixel, 32> systemColors = [] {
    std::array<TPixel, 32> colors{};
    colors.fill(PixelOfRGB(0, 0, 0));
    colors[clBtnFace & 0x1F] = PixelOfRGB(240, 240, 240);
    return colors;
}();

// a × b, exactly, as two 64-bit halves: the terms of the ellipse's inequality need up to 128 bits.
struct Wide {
    std::uint64_t High;
    std::uint64_t Low;

    friend auto operator<=>(const Wide&, const Wide&) = default;
};

Wide Multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    const std::uint64_t low = aLow * bLow;
    const std::uint64_t middle1 = aHigh * bLow;
    const std::uint64_t middle2 = aLow * bHigh;
    // The carry into the high half from the three terms that reach bit 32.
    const std::uint64_t carry = ((low >> 32) + (middle1 & 0xFFFFFFFF) + (middle2 & 0xFFFFFFFF)) >> 32;
    return {aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32) + carry, a * b};
}

// The ellipse inscribed in a rectangle of width w and height h, in coordinates doubled so that
// pixel centres are whole: the centre of pixel x lies dx = 2x + 1 - (left + right) from the
// ellipse's centre, and the pixel is inside where (dx / w)² + (dy / h)² <= 1, that is where
// dx²·h² <= w²·(h² - dy²). Every term is exact; products reach 128 bits.
class InscribedEllipse {
public:
    InscribedEllipse(const TRect& r)
        : rect_(r), width_(std::uint64_t(std::int64_t{r.Right} - r.Left)),
          height_(std::uint64_t(std::int64_t{r.Bottom} - r.Top))
    {
    }

    // The columns of row y whose pixels lie inside, first and last; first > last where none do.
    std::pair<std::int64_t, std::int64_t> Span(std::int64_t y) const
    {
        if (y < rect_.Top || y >= rect_.Bottom)
            return {1, 0};
        const std::int64_t dy = 2 * y + 1 - (std::int64_t{rect_.Top} + rect_.Bottom);
        const std::uint64_t rowRoom = height_ * height_ - std::uint64_t(dy * dy); // > 0 inside the rectangle
        const Wide bound = Multiply(width_ * width_, rowRoom);
        const auto inside = [&](std::int64_t dx) {
            const auto ux = std::uint64_t(dx);
            return Multiply(ux * ux, height_ * height_) <= bound;
        };
        // The widest dx of the pixel centres' parity: a guess in floating point, then exact steps.
        const std::int64_t parity = (1 - (std::int64_t{rect_.Left} + rect_.Right)) & 1;
        const double guess = double(width_) * std::sqrt(double(rowRoom)) / double(height_);
        std::int64_t dx = std::min(std::int64_t(guess), std::int64_t(width_));
        dx -= (dx - parity) & 1;
        while (dx >= parity && !inside(dx))
            dx -= 2;
        while (dx + 2 <= std::int64_t(width_) && inside(dx + 2))
            dx += 2;
        if (dx < parity)
            return {1, 0};
        const std::int64_t centre2 = std::int64_t{rect_.Left} + rect_.Right - 1; // twice the centre column, less 1
        return {(centre2 - dx) / 2, (centre2 + dx) / 2};
    }

private:
    TRect rect_;
    std::uint64_t width_;
    std::uint64_t height_;
};

} // namespace

void SetSystemColor(TColor color, TPixel pixel)
{
    if ((color & kSystemColorFlag) == kSystemColorFlag)
        systemColors[color & 0x1F] = pixel;
}

TPixel ColorToPixel(TColor color)
{
    if ((color & kSystemColorFlag) == kSystemColorFlag)
        return systemColors[color & 0x1F];
    return PixelOfRGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TCanvas::TCanvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), ColorToPixel(clBtnFace))
{
}

void TCanvas::FillSpan(int y, std::int64_t first, std::int64_t end, TPixel pixel)
{
    if (y < 0 || y >= height_)
        return;
    first = std::max<std::int64_t>(first, 0);
    end = std::min<std::int64_t>(end, width_);
    if (first < end) {
        // Offsets within the canvas, which fit the index type of a machine with 32-bit pointers.
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(std::int64_t{y} * width_);
        std::fill(row + static_cast<std::ptrdiff_t>(first), row + static_cast<std::ptrdiff_t>(end), pixel);
    }
}

void TCanvas::FillRect(const TRect& rect)
{
    const TPixel pixel = ColorToPixel(Brush.Color);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, height_); ++y)
        FillSpan(y, rect.Left, rect.Right, pixel);
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    // Edges given the wrong way round still name the same rectangle.
    const TRect rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    const InscribedEllipse ellipse(rect);
    const TPixel pen = ColorToPixel(Pen.Color);
    const TPixel brush = ColorToPixel(Brush.Color);
    const int penWidth = std::max(Pen.Width, 1);
    // A pixel inside is the pen's where a pixel outside lies within the pen's width of it, across or
    // up and down: along the rows, the first and last penWidth pixels of its span; up and down,
    // those beyond the spans of the rows within penWidth of it, which, the ellipse being convex,
    // leave one run of columns between them.
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, height_); ++y) {
        const auto [first, last] = ellipse.Span(y);
        if (first > last)
            continue;
        std::int64_t innerFirst = first + penWidth;
        std::int64_t innerLast = last - penWidth;
        for (std::int64_t k = 1; k <= penWidth && innerFirst <= innerLast; ++k) {
            for (const std::int64_t row : {std::int64_t{y} - k, std::int64_t{y} + k}) {
                const auto [rowFirst, rowLast] = ellipse.Span(row);
                innerFirst = std::max(innerFirst, rowFirst);
                innerLast = std::min(innerLast, rowLast);
            }
        }
        if (innerFirst > innerLast) {
            FillSpan(y, first, last + 1, pen);
        } else {
            FillSpan(y, first, innerFirst, pen);
            FillSpan(y, innerFirst, innerLast + 1, brush);
            FillSpan(y, innerLast + 1, last + 1, pen);
        }
    }
    Changed();
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = ColorToPixel(color);
}

TColor TCanvas::GetPixel(int x, int y) const
{
    const TPixel pixel = pixels_.at(std::size_t(y) * std::size_t(width_) + std::size_t(x));
    return static_cast<TColor>((pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange();
}
