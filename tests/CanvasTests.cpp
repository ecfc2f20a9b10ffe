#include "Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct ColorCase {
    const char* name;
    TColor color;
    TPixel expected;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class ColorToPixelTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorToPixelTest, Converts)
{
    EXPECT_EQ(ColorToPixel(GetParam().color), GetParam().expected);
}

// Until the windowing layer says otherwise, the desktop's colours are the classic ones.
INSTANTIATE_TEST_SUITE_P(Colors, ColorToPixelTest, testing::Values(
    ColorCase{"Red", clRed, 0xFFFF0000},
    ColorCase{"Black", clBlack, 0xFF000000},
    ColorCase{"BlueGreenRedOrder", static_cast<TColor>(0x123456), 0xFF563412},
    ColorCase{"ButtonFace", clBtnFace, 0xFFF0F0F0},
    ColorCase{"WindowText", clWindowText, 0xFF000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemColors, FollowTheDesktop)
{
    const TPixel classic = ColorToPixel(clBtnFace);
    SetSystemColor(clBtnFace, 0xFF123456);
    EXPECT_EQ(ColorToPixel(clBtnFace), 0xFF123456u);
    EXPECT_EQ(ColorToPixel(clWindowText), 0xFF000000u);
    // Only the desktop's colours are set so; an RGB colour stays what it says.
    SetSystemColor(clRed, 0xFF00FF00);
    EXPECT_EQ(ColorToPixel(clRed), 0xFFFF0000u);
    SetSystemColor(clBtnFace, classic);
}

// Pictures as rows of characters: '.' the background, '#' the pen, 'o' the brush.
using Picture = std::vector<std::string>;

Picture PictureOf(const TCanvas& canvas)
{
    Picture picture;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const TColor color = canvas.GetPixel(x, y);
            row += color == clBlack ? '#' : color == clRed ? 'o' : color == clWhite ? '.' : '?';
        }
        picture.push_back(row);
    }
    return picture;
}

// A white canvas with the ellipse drawn in a black pen and a red brush.
TCanvas CanvasWithEllipse(int width, int height, const TRect& r, int penWidth = 1)
{
    TCanvas canvas(width, height);
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, width, height});
    canvas.Brush.Color = clRed;
    canvas.Pen.Width = penWidth;
    canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
    return canvas;
}

struct EllipseCase {
    const char* name;
    TRect bounds;
    int penWidth;
    Picture expected;
};
void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.name; }

class EllipsePixels : public testing::TestWithParam<EllipseCase> {};

// Small ellipses whose pixels can be checked by hand: a pixel is inside where its centre lies in
// the ellipse that touches the rectangle's four edges, and it is the pen's where a 4-neighbour
// within the pen's width lies outside.
TEST_P(EllipsePixels, AreThoseWhoseCentresLieInside)
{
    const EllipseCase& c = GetParam();
    const int width = static_cast<int>(c.expected.front().size());
    const int height = static_cast<int>(c.expected.size());
    EXPECT_EQ(PictureOf(CanvasWithEllipse(width, height, c.bounds, c.penWidth)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EllipsePixels, testing::Values(
    // Nothing in an empty rectangle.
    EllipseCase{"Empty", {1, 1, 1, 3}, 1, {"...", "...", "..."}},
    EllipseCase{"OnePixel", {1, 1, 2, 2}, 1, {"...", ".#.", "..."}},
    // The corners' centres lie at (±1/2)² · 2 = 1/2 of the radius, inside.
    EllipseCase{"TwoByTwo", {1, 1, 3, 3}, 1, {"....", ".##.", ".##.", "...."}},
    // Of a 3 × 3 square even the corners lie inside, (1 / 1.5)² · 2 = 8/9 <= 1; of a 4 × 4 one they do
    // not, (1.5 / 2)² · 2 = 9/8. Only the centre of the 3 × 3 has no neighbour outside.
    EllipseCase{"ThreeByThree", {0, 0, 3, 3}, 1, {"###", "#o#", "###"}},
    EllipseCase{"FourByFour", {0, 0, 4, 4}, 1, {".##.", "#oo#", "#oo#", ".##."}},
    // 6 × 4: the top row reaches ±1.5 of the half width 3 at height 1.5 of 2: 1/4 + 9/16 <= 1.
    EllipseCase{"WideSixByFour", {0, 0, 6, 4}, 1, {".####.", "#oooo#", "#oooo#", ".####."}},
    EllipseCase{"TallThreeBySix", {0, 0, 3, 6}, 1, {".#.", "#o#", "#o#", "#o#", "#o#", ".#."}},
    // Edges given the wrong way round name the same rectangle.
    EllipseCase{"EdgesSwapped", {4, 4, 0, 0}, 1, {".##.", "#oo#", "#oo#", ".##."}},
    // A pen two pixels wide fills what lies within two pixels of the outside. The top row reaches
    // ±1.5 of the half width 3 at height 2.5: 1.5² + 2.5² <= 9 < 2.5² + 2.5².
    EllipseCase{"WidePen", {0, 0, 6, 6}, 2, {".####.", "######", "##oo##", "##oo##", "######", ".####."}},
    // Only what lies on the canvas is drawn: the lower right quarter of a circle of radius 3 about
    // the canvas's corner, whose rows reach 2.5, 2.5 and 1.5 from it.
    EllipseCase{"BeyondTheTopLeft", {-3, -3, 3, 3}, 1, {"oo#", "oo#", "##."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference circle of a run: diameter 200 in the square at (50, 0).
class ReferenceCircle : public testing::Test {
protected:
    TCanvas canvas = CanvasWithEllipse(320, 220, {50, 0, 250, 200});

    int CountOf(TColor color) const
    {
        int count = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                count += canvas.GetPixel(x, y) == color;
        return count;
    }
};

TEST_F(ReferenceCircle, TouchesEveryEdgeOfItsSquareAndStaysInside)
{
    TRect box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.GetPixel(x, y) != clWhite)
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    EXPECT_EQ(box, (TRect{50, 0, 250, 200}));
    // The top row's centres reach ±9.5 of the centre column 149.5: 9.5² + 99.5² <= 100² < 10.5² + 99.5².
    for (int x = 135; x < 165; ++x)
        EXPECT_EQ(canvas.GetPixel(x, 0), x >= 140 && x < 160 ? clBlack : clWhite) << x;
}

TEST_F(ReferenceCircle, IsSymmetricAcrossBothAxesAndTheDiagonals)
{
    for (int y = 0; y < 200; ++y) {
        for (int x = 50; x < 250; ++x) {
            const TColor color = canvas.GetPixel(x, y);
            ASSERT_EQ(color, canvas.GetPixel(299 - x, y)) << x << "," << y;
            ASSERT_EQ(color, canvas.GetPixel(x, 199 - y)) << x << "," << y;
            ASSERT_EQ(color, canvas.GetPixel(y + 50, x - 50)) << x << "," << y;
        }
    }
}

// The outline is a closed line one pixel thin: every pen pixel has a neighbour outside across or
// up and down, and every brush pixel none, so that no gap lets the inside touch the outside.
TEST_F(ReferenceCircle, OutlinesTheInsideWithoutAGap)
{
    const auto outside = [&](int x, int y) { return canvas.GetPixel(x, y) == clWhite; };
    for (int y = 0; y < 200; ++y) {
        for (int x = 50; x < 250; ++x) {
            const TColor color = canvas.GetPixel(x, y);
            if (color == clWhite)
                continue;
            const bool edge = outside(x - 1, y) || outside(x + 1, y) || (y == 0 || outside(x, y - 1)) ||
                              (y == 199 || outside(x, y + 1));
            ASSERT_EQ(color == clBlack, edge) << x << "," << y;
        }
    }
    // A circle of diameter 200 covers about π·100² pixels, some 560 of them on its outline.
    EXPECT_NEAR(CountOf(clBlack) + CountOf(clRed), 31416, 31416 * 0.005);
    EXPECT_NEAR(CountOf(clBlack), 564, 564 * 0.02);
}

// Clipping keeps the pixels where they were: part of an ellipse is the same part of it whole.
TEST(Ellipse, BeyondTheCanvasIsClippedNotMoved)
{
    const TCanvas whole = CanvasWithEllipse(160, 120, {20, 10, 140, 110});
    const TCanvas clipped = CanvasWithEllipse(60, 50, {-40, -30, 80, 70});
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(clipped.GetPixel(x, y), whole.GetPixel(x + 60, y + 40)) << x << "," << y;
}

// An ellipse as wide and tall as a rectangle can be, whose inequality has terms of 124 bits: near
// its centre row its left edge, column 1, is the pen's, and the pixels right of it the brush's.
TEST(Ellipse, HugeRectanglesAreExact)
{
    constexpr int kHalf = 1 << 30;
    TCanvas canvas = CanvasWithEllipse(4, 4, {1, -kHalf, 2 * (kHalf - 1) + 1, kHalf});
    EXPECT_EQ(PictureOf(canvas), (Picture{".#oo", ".#oo", ".#oo", ".#oo"}));
}

class CanvasTest : public testing::Test {
protected:
    int CountOf(TColor color) const
    {
        int count = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                count += ColorToPixel(canvas.GetPixel(x, y)) == ColorToPixel(color);
        return count;
    }

    TCanvas canvas{320, 220};
};

// A pixel's colour, a desktop colour too, as the canvas has it.
bool Shows(const TCanvas& canvas, int x, int y, TColor color)
{
    return ColorToPixel(canvas.GetPixel(x, y)) == ColorToPixel(color);
}

TEST_F(CanvasTest, StartsWithTheButtonFace)
{
    EXPECT_EQ(CountOf(clBtnFace), 320 * 220);
}

TEST_F(CanvasTest, FillRectLeavesOutTheRightAndBottomEdgesAndClips)
{
    canvas.Brush.Color = clRed;
    canvas.FillRect({10, 20, 30, 25});
    EXPECT_EQ(CountOf(clRed), 20 * 5);
    EXPECT_EQ(canvas.GetPixel(10, 20), clRed);
    EXPECT_EQ(canvas.GetPixel(29, 24), clRed);
    EXPECT_TRUE(Shows(canvas, 30, 24, clBtnFace));
    EXPECT_TRUE(Shows(canvas, 29, 25, clBtnFace));
    canvas.Brush.Color = clBlack;
    canvas.FillRect({-5, 210, 400, 300});
    EXPECT_EQ(CountOf(clBlack), 320 * 10);
}

TEST_F(CanvasTest, FillRectOfNoAreaFillsNothing)
{
    canvas.Brush.Color = clRed;
    for (const TRect& rect : {TRect{10, 20, 30, 20}, TRect{10, 25, 30, 20}, TRect{30, 20, 10, 25},
                              TRect{10, 220, 30, 300}, TRect{10, -30, 30, 0}, TRect{320, 20, 400, 25}}) {
        canvas.FillRect(rect);
        EXPECT_EQ(CountOf(clRed), 0) << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom;
    }
}

TEST_F(CanvasTest, SetPixelDropsPointsOutsideTheImage)
{
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {320, 0}, {0, 220}})
        canvas.SetPixel(x, y, clRed);
    EXPECT_EQ(CountOf(clRed), 0);
    canvas.SetPixel(319, 219, clRed);
    EXPECT_EQ(canvas.GetPixel(319, 219), clRed);
    EXPECT_EQ(canvas.Bits()[219 * canvas.Stride() + 319], 0xFFFF0000u);
    EXPECT_EQ(CountOf(clRed), 1);
}

// Every point beyond an edge is refused alike: past the right edge too, where the next row's
// first pixels lie in memory.
struct OutsidePoint {
    const char* name;
    int x;
    int y;
};
void PrintTo(const OutsidePoint& point, std::ostream* os) { *os << point.name; }

class GetPixelOutside : public testing::TestWithParam<OutsidePoint> {};

TEST_P(GetPixelOutside, RaisesOutOfRange)
{
    const TCanvas canvas(320, 220);
    const OutsidePoint& point = GetParam();
    EXPECT_THROW(canvas.GetPixel(point.x, point.y), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Edges, GetPixelOutside, testing::Values(
    OutsidePoint{"PastTheRightEdgeOfTheFirstRow", 320, 0},
    OutsidePoint{"PastTheRightEdgeOfAMiddleRow", 320, 100},
    OutsidePoint{"FarPastTheRightEdge", 639, 0},
    OutsidePoint{"PastTheRightEdgeOfTheLastRow", 320, 219},
    OutsidePoint{"BeforeTheLeftEdge", -1, 100},
    OutsidePoint{"AboveTheTop", 0, -1},
    OutsidePoint{"BelowTheBottom", 0, 220},
    OutsidePoint{"PastTheLastPixelsCorner", 320, 220}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, DrawingAnnouncesTheChange)
{
    int changes = 0;
    canvas.OnChange = [&] { ++changes; };
    canvas.FillRect({0, 0, 1, 1});
    canvas.Ellipse(0, 0, 10, 10);
    EXPECT_EQ(changes, 2);
}

TEST(Canvas, OfNoSizeTakesDrawingWithoutEffect)
{
    TCanvas canvas(0, 0);
    canvas.FillRect({0, 0, 10, 10});
    canvas.Ellipse(0, 0, 10, 10);
    canvas.SetPixel(0, 0, clRed);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_EQ(canvas.Height(), 0);
    EXPECT_THROW(canvas.GetPixel(0, 0), std::out_of_range);
}

} // namespace
