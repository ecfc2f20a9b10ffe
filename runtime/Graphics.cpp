#include "Graphics.h"

#include "Uint128.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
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
        const Uint128 bound = Uint128::Product(width_ * width_, rowRoom);
        const auto inside = [&](std::int64_t dx) {
            const auto ux = std::uint64_t(dx);
            return Uint128::Product(ux * ux, height_ * height_) <= bound;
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

    const TRect& Rect() const { return rect_; }

private:
    TRect rect_;
    std::uint64_t width_;
    std::uint64_t height_;
};

// The spans of the rows from begin to end that cross the ellipse, each reckoned once, those of the
// lower half mirrored from the upper half; the spans of other rows are reckoned when asked for.
class SpanTable {
public:
    SpanTable(const InscribedEllipse& ellipse, std::int64_t begin, std::int64_t end)
        : ellipse_(ellipse), begin_(std::max<std::int64_t>(begin, ellipse.Rect().Top)),
          end_(std::min<std::int64_t>(end, ellipse.Rect().Bottom))
    {
        spans_.reserve(std::size_t(std::max<std::int64_t>(end_ - begin_, 0)));
        for (std::int64_t row = begin_; row < end_; ++row) {
            const std::int64_t mirror = std::int64_t{ellipse.Rect().Top} + ellipse.Rect().Bottom - 1 - row;
            spans_.push_back(mirror >= begin_ && mirror < row ? spans_[std::size_t(mirror - begin_)] : ellipse.Span(row));
        }
    }

    std::pair<std::int64_t, std::int64_t> operator()(std::int64_t row) const
    {
        return row >= begin_ && row < end_ ? spans_[std::size_t(row - begin_)] : ellipse_.Span(row);
    }

private:
    const InscribedEllipse& ellipse_;
    std::int64_t begin_;
    std::int64_t end_;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans_;
};

// Sets every pixel to pixel. std::fill's loop stores 16 bytes at a time here, while
// the library's memcpy uses the machine's widest stores: the first few pixels are written one by
// one, then the part already written is copied onto what follows, doubling it each time.
void FillPixels(std::span<TPixel> pixels, TPixel pixel)
{
    const std::size_t seed = std::min<std::size_t>(pixels.size(), 16);
    std::fill_n(pixels.begin(), seed, pixel);
    for (std::size_t done = seed; done < pixels.size();) {
        const std::size_t copied = std::min(done, pixels.size() - done);
        std::memcpy(pixels.data() + done, pixels.data(), copied * sizeof(TPixel));
        done += copied;
    }
}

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

std::span<TPixel> TCanvas::RowPart(int y, std::int64_t first, std::int64_t end)
{
    if (y < 0 || y >= height_)
        return {};
    first = std::max<std::int64_t>(first, 0);
    end = std::min<std::int64_t>(end, width_);
    if (first >= end)
        return {};
    // Offsets within the canvas, which fit the index type of a machine with 32-bit pointers.
    return {pixels_.data() + static_cast<std::ptrdiff_t>(std::int64_t{y} * width_ + first), std::size_t(end - first)};
}

void TCanvas::FillRect(const TRect& rect)
{
    const int top = std::max(rect.Top, 0);
    const int bottom = std::min(rect.Bottom, height_);
    if (top < bottom) {
        // The first row is filled, and the others are copies of it.
        const std::span<TPixel> firstRow = RowPart(top, rect.Left, rect.Right);
        FillPixels(firstRow, ColorToPixel(Brush.Color));
        for (int y = top + 1; y < bottom; ++y)
            std::copy(firstRow.begin(), firstRow.end(), RowPart(y, rect.Left, rect.Right).begin());
    }
    Changed();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    // Edges given the wrong way round still name the same rectangle.
    const TRect rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    const InscribedEllipse ellipse(rect);
    // A row's worth of each colour, copied from into the spans: one wide copy a span.
    std::vector<TPixel> pen(static_cast<std::size_t>(width_));
    std::vector<TPixel> brush(static_cast<std::size_t>(width_));
    FillPixels(pen, ColorToPixel(Pen.Color));
    FillPixels(brush, ColorToPixel(Brush.Color));
    const auto paint = [&](int y, std::int64_t first, std::int64_t end, const std::vector<TPixel>& colour) {
        const std::span<TPixel> part = RowPart(y, first, end);
        std::copy_n(colour.begin(), part.size(), part.begin());
    };
    const int penWidth = std::max(Pen.Width, 1);
    const int rowsBegin = std::max(rect.Top, 0);
    const int rowsEnd = std::min(rect.Bottom, height_);
    // Each row's span serves the row itself and the penWidth rows on either side; a pen wider than
    // the image reaches rows beyond the table.
    const int reach = std::min(penWidth, height_);
    const SpanTable spanOf(ellipse, std::int64_t{rowsBegin} - reach, std::int64_t{rowsEnd} + reach);
    // A pixel inside is the pen's where a pixel outside lies within the pen's width of it, across or
    // up and down: along the rows, the first and last penWidth pixels of its span; up and down,
    // those beyond the spans of the rows within penWidth of it, which, the ellipse being convex,
    // leave one run of columns between them.
    for (int y = rowsBegin; y < rowsEnd; ++y) {
        const auto [first, last] = spanOf(y);
        if (first > last)
            continue;
        std::int64_t innerFirst = first + penWidth;
        std::int64_t innerLast = last - penWidth;
        for (std::int64_t k = 1; k <= penWidth && innerFirst <= innerLast; ++k) {
            for (const std::int64_t row : {std::int64_t{y} - k, std::int64_t{y} + k}) {
                const auto [rowFirst, rowLast] = spanOf(row);
                innerFirst = std::max(innerFirst, rowFirst);
                innerLast = std::min(innerLast, rowLast);
            }
        }
        if (innerFirst > innerLast) {
            paint(y, first, last + 1, pen);
        } else {
            paint(y, first, innerFirst, pen);
            paint(y, innerFirst, innerLast + 1, brush);
            paint(y, innerLast + 1, last + 1, pen);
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
    // Checked by edge, not by offset: an x past the width would otherwise read the next row.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("no pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") on a canvas of " +
                                std::to_string(width_) + " x " + std::to_string(height_));
    const TPixel pixel = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    return static_cast<TColor>((pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange();
}
