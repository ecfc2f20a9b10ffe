#include "PointPlot.h"

#include "EachInstructionSet.h"
#include "Graphics.h"
#include "InstructionSet.h"

#if MONTECARLO_WITH_MPFR
#include "MpfrOracle.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

// Golden points, each worked out by hand with exact rational arithmetic: the product draw × side
// rounded to 64 then to 53 bits, ((x × 200) ÷ side) + 50 and (y × 200) ÷ side rounded to 64 bits
// at each step and then half to even, and x² + y² rounded to 64 bits against the exact side².
// MPFR, where the machine has it, works each out once more.
struct GoldenPoint {
    const char* name;
    double drawX;
    double drawY;
    std::int32_t side;
    PlottedPoint expected;
};
void PrintTo(const GoldenPoint& c, std::ostream* os) { *os << c.name; }


class PlotPointExactGolden : public testing::TestWithParam<GoldenPoint> {};

TEST_P(PlotPointExactGolden, PlotsAndCounts)
{
    const GoldenPoint& c = GetParam();
#if MONTECARLO_WITH_MPFR
    EXPECT_EQ(mpfr_oracle::PlotPoint(c.drawX, c.drawY, c.side), c.expected) << "the row, by MPFR";
#endif
    EXPECT_EQ(PlotPointExact(c.drawX, c.drawY, c.side), c.expected);
}

const double kAbove08 = std::nextafter(0.8, 1.0);
const double kLargestDraw = std::nextafter(1.0, 0.0); // 1 - 2^-53

INSTANTIATE_TEST_SUITE_P(Geometry, PlotPointExactGolden, testing::Values(
    // 0.6 × 5 and 0.8 × 5 round to exactly 3 and 4: x² + y² = 25 = side², on the circle.
    GoldenPoint{"OnTheCircleCountsInside", 0.6, 0.8, 5, {170, 160, true}},
    // The next draw above 0.8 makes y one ulp above 4: same pixel, just outside.
    GoldenPoint{"OneUlpOutsideTheCircle", 0.6, kAbove08, 5, {170, 160, false}},
    // x = -3, y = -4: -3 × 200 ÷ -5 = 120 just as for side 5.
    GoldenPoint{"NegativeSideMirrorsPositive", 0.6, 0.8, -5, {170, 160, true}},
    GoldenPoint{"CornerOfTheSquare", 0.0, 0.0, 5, {50, 0, true}},
    // x = 5 - 2^-50: column 249.99...: rounds to 250, and the point lies outside.
    GoldenPoint{"LargestDrawRoundsOntoTheFarEdge", kLargestDraw, kLargestDraw, 5, {250, 200, false}},
    // Side 25: 0.0025 × 25 rounds to exactly 1/16, and 1/16 × 200 ÷ 25 = 0.5: column 50.5.
    GoldenPoint{"ColumnHalfGoesDownToEven", 0.0025, 0.5, 25, {50, 100, true}},
    // 0.0075 × 25 = 3/16 exactly after rounding: column 51.5 goes to 52.
    GoldenPoint{"ColumnHalfGoesUpToEven", 0.0075, 0.5, 25, {52, 100, true}},
    // 0.9975 × 25 = 399/16 after rounding: 199.5 in both directions, plotted at (250, 200).
    GoldenPoint{"ScaledHalfAt199Point5", 0.9975, 0.9975, 25, {250, 200, false}},
    GoldenPoint{"RowHalfGoesDownToZero", 0.5, 0.0025, 25, {150, 0, true}},
    GoldenPoint{"RowOneAndAHalfGoesToTwo", 0.5, 0.0075, 25, {150, 2, true}},
    GoldenPoint{"RowTwoAndAHalfGoesToTwo", 0.5, 0.0125, 25, {150, 2, true}},
    // side² = 10^10 does not fit 32 bits: 60000² + 80000² = 10^10 exactly, on the circle.
    GoldenPoint{"SquareBeyond32BitsOnTheCircle", 0.6, 0.8, 100000, {170, 160, true}},
    GoldenPoint{"SquareBeyond32BitsJustOutside", 0.6, kAbove08, 100000, {170, 160, false}},
    GoldenPoint{"LargestSideHalfway", 0.5, 0.5, 2147483647, {150, 100, true}},
    GoldenPoint{"LargestSideOnTheCircle", 0.6, 0.8, 2147483645, {170, 160, true}},
    GoldenPoint{"LargestSideJustOutside", 0.6, kAbove08, 2147483645, {170, 160, false}},
    // side² = 2^62, the largest square there is.
    GoldenPoint{"SmallestSide", 0.25, 0.75, -2147483648, {100, 150, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// AllHit goes on from where it last found an unhit pixel: marks made since, there or at the very
// end, must still count.
TEST(SquareHits, AllHitOnceEveryPixelIsMarked)
{
    SquareHits hits;
    EXPECT_FALSE(hits.AllHit());
    hits.Pixels.fill(1);
    hits.Pixels.front() = 0;
    hits.Pixels.back() = 0;
    EXPECT_FALSE(hits.AllHit());
    hits.Pixels.front() = 1;
    EXPECT_FALSE(hits.AllHit());
    hits.Pixels.back() = 1;
    EXPECT_TRUE(hits.AllHit());
}

// PaintHits through each set's copy, on canvases that hold the whole square, part of it, or none of
// it: each hit pixel on the canvas red, every other pixel as it was. The copies paint a register of
// pixels at a time, a row's last register over pixels already painted, and narrower rows a pixel at
// a time.
struct PaintedCanvas {
    const char* name;
    int width;
    int height;
};
void PrintTo(const PaintedCanvas& c, std::ostream* os) { *os << c.name; }

using PaintHitsCopies = EachRowOnEachSet<PaintedCanvas>;

TEST_P(PaintHitsCopies, PaintTheHitPixelsOnTheCanvasRed)
{
    const PaintedCanvas& c = TheRow();
    SquareHits hits;
    std::mt19937 engine(5);
    for (std::uint8_t& hit : hits.Pixels)
        hit = engine() % 2 == 0 ? 1 : 0;
    // A canvas that is not one colour, so that a pixel written without a hit shows.
    TCanvas before(c.width, c.height);
    before.Brush.Color = clWhite;
    before.FillRect({0, 0, c.width / 2, c.height});
    TCanvas canvas = before;
    PaintHitsWith(Set(), hits, canvas);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int column = x - kSquareLeft;
            const int row = y - kSquareTop;
            const bool hit = column >= 0 && column < kSquarePixels && row >= 0 && row < kSquarePixels &&
                             hits.Pixels[static_cast<std::size_t>(row * kSquarePixels + column)] != 0;
            ASSERT_EQ(canvas.GetPixel(x, y), hit ? clRed : before.GetPixel(x, y)) << "pixel (" << x << ", " << y << ")";
        }
}

const PaintedCanvas kPaintedCanvases[] = {
    {"TheRunsCanvas", 320, 220},
    {"NarrowerThanTheSquare", 171, 220},
    // Fewer of the square's columns than some registers' pixels, and than every register's.
    {"FiveColumnsOfTheSquare", 55, 220},
    {"ThreeColumnsOfTheSquare", 53, 220},
    {"LowerThanTheSquare", 320, 37},
    {"EndingLeftOfTheSquare", 50, 220},
    {"NoPixels", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Canvases, PaintHitsCopies,
                         testing::Combine(testing::ValuesIn(kPaintedCanvases), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<PaintedCanvas>);

} // namespace
