#include "Graphics.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>

namespace {

struct ColorCase {
    const char* name;
    TColor color;
    QRgb expected;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }


class ColorToRGBTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorToRGBTest, Converts)
{
    EXPECT_EQ(ColorToRGB(GetParam().color), GetParam().expected);
}

// Without an application there is no desktop palette: system colours take the classic values.
INSTANTIATE_TEST_SUITE_P(Colors, ColorToRGBTest, testing::Values(
    ColorCase{"Red", clRed, qRgb(255, 0, 0)},
    ColorCase{"Black", clBlack, qRgb(0, 0, 0)},
    ColorCase{"BlueGreenRedOrder", static_cast<TColor>(0x123456), qRgb(0x56, 0x34, 0x12)},
    ColorCase{"ButtonFace", clBtnFace, qRgb(240, 240, 240)}),
    [](const auto& info) { return std::string(info.param.name); });

class CanvasTest : public testing::Test {
protected:
    // The bounding box of the pixels of one colour, right and bottom exclusive.
    TRect BoundsOf(TColor color) const
    {
        TRect box{canvas.Width(), canvas.Height(), 0, 0};
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                if (Is(x, y, color))
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                           std::max(box.Bottom, y + 1)};
        return box;
    }

    int CountOf(TColor color) const
    {
        int count = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                count += Is(x, y, color);
        return count;
    }

    bool Is(int x, int y, TColor color) const { return canvas.Image().pixel(x, y) == ColorToRGB(color); }

    static auto Edges(const TRect& r) { return std::tuple(r.Left, r.Top, r.Right, r.Bottom); }

    TCanvas canvas{320, 220};
};

TEST_F(CanvasTest, StartsWithTheButtonFace)
{
    EXPECT_EQ(CountOf(clBtnFace), 320 * 220);
}

TEST_F(CanvasTest, FillRectLeavesOutTheRightAndBottomEdges)
{
    canvas.Brush.Color = clRed;
    canvas.FillRect({10, 20, 30, 25});
    EXPECT_EQ(Edges(BoundsOf(clRed)), std::tuple(10, 20, 30, 25));
    EXPECT_EQ(CountOf(clRed), 20 * 5);
}

TEST_F(CanvasTest, EllipseStaysInsideItsRectangleAndTouchesEveryEdge)
{
    canvas.Brush.Color = clRed;
    canvas.Ellipse(50, 0, 250, 200);
    const TRect outline = BoundsOf(clBlack);
    EXPECT_EQ(Edges(outline), std::tuple(50, 0, 250, 200));
    // Not anti-aliased: only the pen, the brush and the untouched background.
    EXPECT_EQ(CountOf(clBlack) + CountOf(clRed) + CountOf(clBtnFace), 320 * 220);
    EXPECT_TRUE(Is(150, 100, clRed));
    // The corners of the rectangle are outside the ellipse.
    EXPECT_TRUE(Is(50, 0, clBtnFace));
    EXPECT_TRUE(Is(249, 199, clBtnFace));
    // A circle of diameter 200 covers about π·100² pixels.
    EXPECT_NEAR(CountOf(clBlack) + CountOf(clRed), 31416, 31416 * 0.02);
}

TEST_F(CanvasTest, EllipseIsSymmetric)
{
    canvas.Ellipse(50, 0, 250, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 50; x < 250; ++x)
            ASSERT_EQ(canvas.GetPixel(x, y), canvas.GetPixel(299 - x, y)) << x << "," << y;
}

struct EllipseCase {
    const char* name;
    TRect bounds;
    int penWidth;
};
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.name; }

class EllipseAsQtDrawsIt : public testing::TestWithParam<EllipseCase> {};

// The canvas keeps the last ellipse it drew and copies it when asked for the same one again: both
// times, and after another ellipse in between, the pixels must be those Qt paints on the image, as
// far as the image reaches, and the pixels around them must stay.
TEST_P(EllipseAsQtDrawsIt, FirstTimeAndAgain)
{
    const EllipseCase& c = GetParam();
    const auto [left, top, right, bottom] = c.bounds;
    QImage expected(120, 80, QImage::Format_RGB32);
    expected.fill(ColorToRGB(clWhite));
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(QColor(ColorToRGB(clBlack)));
        pen.setWidth(c.penWidth);
        painter.setPen(pen);
        painter.setBrush(QColor(ColorToRGB(clRed)));
        painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    TCanvas canvas(120, 80);
    canvas.Pen.Width = c.penWidth;
    canvas.Brush.Color = clRed;
    for (const bool between : {false, false, true}) {
        canvas.Brush.Color = clWhite;
        canvas.FillRect({0, 0, 120, 80});
        if (between)
            canvas.Ellipse(0, 0, 30, 30);
        canvas.FillRect({0, 0, 120, 80});
        canvas.Brush.Color = clRed;
        canvas.Ellipse(left, top, right, bottom);
        EXPECT_TRUE(canvas.Image() == expected) << (between ? "after another ellipse" : "");
    }
    // The colours are part of what is kept: another brush, other pixels.
    canvas.Brush.Color = clBlack;
    canvas.Ellipse(left, top, right, bottom);
    EXPECT_FALSE(canvas.Image() == expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EllipseAsQtDrawsIt, testing::Values(
    EllipseCase{"InsideTheImage", {10, 5, 90, 65}, 1},
    EllipseCase{"BeyondTheTopLeft", {-30, -20, 50, 40}, 1},
    EllipseCase{"BeyondTheBottomRight", {70, 40, 170, 130}, 1},
    EllipseCase{"WidePen", {10, 5, 90, 65}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, SetPixelDropsPointsOutsideTheImage)
{
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {320, 0}, {0, 220}})
        canvas.SetPixel(x, y, clRed);
    EXPECT_EQ(CountOf(clRed), 0);
    canvas.SetPixel(319, 219, clRed);
    EXPECT_EQ(canvas.GetPixel(319, 219), clRed);
    EXPECT_EQ(CountOf(clRed), 1);
}

TEST_F(CanvasTest, DrawingAnnouncesTheChange)
{
    int changes = 0;
    canvas.OnChange = [&] { ++changes; };
    canvas.FillRect({0, 0, 1, 1});
    canvas.Ellipse(0, 0, 10, 10);
    EXPECT_EQ(changes, 2);
}

TEST_F(CanvasTest, CopiesOfTheImageKeepTheirPixels)
{
    const QImage before = canvas.Image();
    canvas.SetPixel(5, 5, clRed);
    EXPECT_EQ(before.pixel(5, 5), ColorToRGB(clBtnFace));
    EXPECT_EQ(canvas.GetPixel(5, 5), clRed);
}

} // namespace
