#include "Exceptions.h"
#include "MonteCarlo.h"
#include "PointPlot.h"
#include "ReplayedDraws.h"
#include "SysUtils.h"
#include "ThreadCounts.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

// What a run wrote, in order, in UTF-8: "InCircle=..." and "Estimate=...".
using Writes = std::vector<std::string>;

constexpr TRect kCircleBounds{50, 0, 250, 200};

class RunTest : public testing::Test {
protected:
    // The run as the program makes it.
    void Run(std::string_view side, std::string_view points, TRandomSource& random)
    {
        RunOn(side, points, random, {DefaultWorkerPool()});
    }

    // The texts in UTF-8.
    void RunOn(std::string_view side, std::string_view points, TRandomSource& random, const RunThreads& threads)
    {
        RunMonteCarlo(Utf8ToUtf16(side), Utf8ToUtf16(points), canvas, random,
                      {[this](const std::u16string& text) { writes.push_back("InCircle=" + Utf16ToUtf8(text)); },
                       [this](const std::u16string& text) { writes.push_back("Estimate=" + Utf16ToUtf8(text)); }},
                      threads);
    }

    std::set<Pixel> PixelsOf(TColor color) const
    {
        std::set<Pixel> pixels;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                if (ColorToPixel(canvas.GetPixel(x, y)) == ColorToPixel(color))
                    pixels.insert({x, y});
        return pixels;
    }

    // Every pixel is the background, black or red, and the black ones outline the circle: they
    // reach each edge of its rectangle and stay inside it.
    void ExpectCircleAndOnly(const std::set<Pixel>& red) const
    {
        const std::set<Pixel> black = PixelsOf(clBlack);
        ASSERT_FALSE(black.empty());
        TRect box{1000, 1000, -1, -1};
        for (const auto& [x, y] : black)
            box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        EXPECT_EQ(std::tie(box.Left, box.Top, box.Right, box.Bottom),
                  std::tie(kCircleBounds.Left, kCircleBounds.Top, kCircleBounds.Right, kCircleBounds.Bottom));
        EXPECT_EQ(PixelsOf(clRed), red);
        const auto background = PixelsOf(clBtnFace).size();
        EXPECT_EQ(background + black.size() + red.size(), std::size_t(canvas.Width()) * canvas.Height());
    }

    void ExpectCleared() const
    {
        EXPECT_EQ(PixelsOf(clBtnFace).size(), std::size_t(canvas.Width()) * canvas.Height());
    }

    // A picture from some earlier run: every pixel white, one red.
    void DirtyCanvas()
    {
        canvas.Brush.Color = clWhite;
        canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
        canvas.SetPixel(10, 10, clRed);
    }

    TCanvas canvas{320, 220};
    Writes writes;
};

TEST_F(RunTest, PlotsCountsAndWritesTheResultsInOrder)
{
    DirtyCanvas();
    // On the circle (inside), one ulp outside it at the same pixel, and the square's corner.
    ReplayedDraws draws({0.6, 0.8, 0.6, std::nextafter(0.8, 1.0), 0.0, 0.0});
    Run("5", "3", draws);

    ExpectCircleAndOnly({{170, 160}, {50, 0}});
    // 4 × 2 ÷ 3 = 2.666...67 to 15 digits.
    EXPECT_EQ(writes, (Writes{"InCircle=2", "Estimate=2.66666666666667"}));
    EXPECT_EQ(draws.Used(), 6u);
    EXPECT_EQ(draws.Reseeds(), 1);
}

TEST_F(RunTest, NegativeSidePlotsAndCountsLikeItsAbsoluteValue)
{
    const std::vector<double> sequence{0.6, 0.8, 0.9975, 0.9975, 0.0025, 0.5, 0.3, 0.1};
    ReplayedDraws positiveDraws(sequence);
    Run("25", "4", positiveDraws);
    const std::set<Pixel> positive = PixelsOf(clRed);
    const Writes positiveWrites = std::exchange(writes, {});

    ReplayedDraws negativeDraws(sequence);
    Run("-25", "4", negativeDraws);
    EXPECT_EQ(PixelsOf(clRed), positive);
    EXPECT_EQ(writes, positiveWrites);
    // x, y = (15, 20) on the circle, (7.5, 2.5) and (0.0625, 12.5) inside, (24.9375, 24.9375) outside.
    EXPECT_EQ(positive, (std::set<Pixel>{{170, 160}, {250, 200}, {50, 100}, {110, 20}}));
    EXPECT_EQ(writes, (Writes{"InCircle=3", "Estimate=3"}));
}

TEST_F(RunTest, SecondRunClearsTheFirstPicture)
{
    ReplayedDraws draws({0.6, 0.8, 0.5, 0.5});
    Run("5", "1", draws);
    Run("5", "1", draws);
    ExpectCircleAndOnly({{150, 100}});
    EXPECT_EQ(writes, (Writes{"InCircle=1", "Estimate=4", "InCircle=1", "Estimate=4"}));
    EXPECT_EQ(draws.Reseeds(), 2);
}

TEST_F(RunTest, NegativeCountPlotsNothingAndEstimatesNegativeZero)
{
    ReplayedDraws draws({});
    Run("5", "-3", draws);
    ExpectCircleAndOnly({});
    // 0 ÷ -3 is -0, written as "0".
    EXPECT_EQ(writes, (Writes{"InCircle=0", "Estimate=0"}));
}

TEST_F(RunTest, HexadecimalInputs)
{
    ReplayedDraws draws({0.6, 0.8, 0.9, 0.9});
    Run("0x64", "$2", draws); // side 100, two points
    ExpectCircleAndOnly({{170, 160}, {230, 180}});
    EXPECT_EQ(writes, (Writes{"InCircle=1", "Estimate=2"}));
}

// ---- Failures ----------------------------------------------------------------------------------

enum class Left { ClearedArea, CircleOnly };

struct FailureCase {
    const char* name;
    const char* side;
    const char* points;
    const std::type_info* exception;
    const char* message;
    Left picture;
    Writes writes;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// On each of kThreadCounts, the run spread whatever its length.
class RunFailure : public RunTest, public testing::WithParamInterface<std::tuple<FailureCase, int>> {};

TEST_P(RunFailure, StopsWhereItFailsAndTheNextRunWorks)
{
    const auto& [c, threads] = GetParam();
    DirtyCanvas();
    ReplayedDraws draws({0.6, 0.8});
    TWorkerPool pool(threads);
    try {
        RunOn(c.side, c.points, draws, {pool, 0});
        FAIL() << "the run did not fail";
    } catch (const Exception& error) {
        EXPECT_EQ(typeid(error), *c.exception);
        EXPECT_EQ(Utf16ToUtf8(error.Message()), c.message);
    }
    EXPECT_EQ(draws.Reseeds(), 1);
    if (c.picture == Left::ClearedArea)
        ExpectCleared();
    else
        ExpectCircleAndOnly({});
    EXPECT_EQ(writes, c.writes);

    writes.clear();
    Run("5", "1", draws);
    ExpectCircleAndOnly({{170, 160}});
    EXPECT_EQ(writes, (Writes{"InCircle=1", "Estimate=4"}));
}

INSTANTIATE_TEST_SUITE_P(Table, RunFailure, testing::Combine(testing::Values(
    FailureCase{"SideNotAnInteger", "5.0", "100", &typeid(EConvertError),
                "'5.0' is not a valid integer value", Left::ClearedArea, {}},
    FailureCase{"SideEmpty", "", "100", &typeid(EConvertError),
                "'' is not a valid integer value", Left::ClearedArea, {}},
    FailureCase{"SideReportedBeforePoints", "five", "many", &typeid(EConvertError),
                "'five' is not a valid integer value", Left::ClearedArea, {}},
    FailureCase{"PointsNotAnInteger", "5", " 1e2", &typeid(EConvertError),
                "' 1e2' is not a valid integer value", Left::ClearedArea, {}},
    FailureCase{"PointsBeyond32Bits", "5", "2147483648", &typeid(EConvertError),
                "'2147483648' is not a valid integer value", Left::ClearedArea, {}},
    // The first point's column is 0 × 200 ÷ 0.
    FailureCase{"SideZero", "0", "1", &typeid(EInvalidOp),
                "Invalid floating point operation", Left::CircleOnly, {}},
    // 4 × 0 ÷ 0, after the count has been written.
    FailureCase{"NoPoints", "5", "0", &typeid(EInvalidOp),
                "Invalid floating point operation", Left::CircleOnly, {"InCircle=0"}},
    FailureCase{"SideZeroAndNoPoints", "0", "0", &typeid(EInvalidOp),
                "Invalid floating point operation", Left::CircleOnly, {"InCircle=0"}}),
    testing::ValuesIn(kThreadCounts)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "Threads";
    });

// ---- Long runs ---------------------------------------------------------------------------------

// The draw that lands on pixel k of the square's 201 along an axis: 200 × draw rounds to k.
double DrawOnPixel(int k)
{
    return k < kSquareSize ? k / 200.0 : 0.999;
}

std::set<Pixel> SquareRows(int firstRow, int lastRow)
{
    std::set<Pixel> pixels;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            pixels.insert({kSquareLeft + column, kSquareTop + row});
    return pixels;
}

// A run long enough to be shown while it goes on and to fill the whole square, on replayed draws:
// first as many points as the run plots between two notices to the canvas, all in the upper
// rows; then the lower rows, which fill the square; then points whose count after that must
// still be exact.
TEST_F(RunTest, LongRunShowsItsPointsAsItGoesAndCountsOnceTheSquareIsFull)
{
    constexpr int kUpperPoints = 262'144;
    std::vector<double> draws;
    for (int i = 0; i < kUpperPoints; ++i)
        draws.insert(draws.end(), {DrawOnPixel(i % kSquarePixels), DrawOnPixel(i / kSquarePixels % 100)});
    for (int row = 100; row < kSquarePixels; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            draws.insert(draws.end(), {DrawOnPixel(column), DrawOnPixel(row)});
    // On the circle, one ulp outside it, the corner inside and the far corner outside.
    for (int i = 0; i < 1000; ++i)
        draws.insert(draws.end(), {0.6, 0.8, 0.6, std::nextafter(0.8, 1.0), 0.0, 0.0, 0.999, 0.999});
    const auto points = static_cast<std::int32_t>(draws.size() / 2);
    std::int64_t expectedInside = 0;
    for (std::size_t i = 0; i < draws.size(); i += 2)
        expectedInside += PlotPointExact(draws[i], draws[i + 1], 5).Inside;

    std::vector<std::set<Pixel>> shown;
    canvas.OnChange = [&] { shown.push_back(PixelsOf(clRed)); };
    ReplayedDraws replayed(std::move(draws));
    Run("5", std::to_string(points), replayed);

    // Cleared, the circle, then the upper rows while the run goes on, and the whole square at
    // its end.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[1], std::set<Pixel>{});
    EXPECT_EQ(shown[2], SquareRows(0, 99));
    EXPECT_EQ(shown.back(), SquareRows(0, 200));
    EXPECT_EQ(PixelsOf(clRed), SquareRows(0, 200));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], "InCircle=" + std::to_string(expectedInside));
}

// Once the square is full the run only counts, and another source's draws are checked there
// too: only the program's own streams make every draw in range.
TEST_F(RunTest, AFaultyDrawAfterTheSquareIsFullStopsTheRun)
{
    std::vector<double> draws;
    for (int row = 0; row < kSquarePixels; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            draws.insert(draws.end(), {DrawOnPixel(column), DrawOnPixel(row)});
    // Four blocks more, counted only. The fault, a y draw, lies in the first group of points the
    // counter decides the fast way: the 40 401 points that fill the square end in the 40th block
    // of 1024, and point 40 960 starts the next.
    for (int i = 0; i < 4096; ++i)
        draws.insert(draws.end(), {0.1, 0.1}); // far from the circle: no group is left to the exact way
    draws[2 * 41'000 + 1] = 1.5;
    const auto points = static_cast<std::int32_t>(draws.size() / 2);
    ReplayedDraws replayed(std::move(draws));
    try {
        Run("5", std::to_string(points), replayed);
        FAIL() << "the run did not fail";
    } catch (const EDrawOutOfRange& error) {
        EXPECT_EQ(Utf16ToUtf8(error.Message()), "The random source gave 1.5, a draw outside [0, 1)");
    }
    EXPECT_EQ(writes, Writes{});
}

TEST_F(RunTest, PointsBeyondASmallCanvasAreDropped)
{
    canvas = TCanvas(120, 80);
    // Pixels (70, 20) and (50, 0) lie on the canvas, (170, 20) beyond its right edge and (70, 160)
    // below it.
    ReplayedDraws draws({0.1, 0.1, 0.6, 0.1, 0.1, 0.8, 0.0, 0.0});
    Run("5", "4", draws);
    EXPECT_EQ(PixelsOf(clRed), (std::set<Pixel>{{70, 20}, {50, 0}}));
    EXPECT_EQ(writes, (Writes{"InCircle=4", "Estimate=4"}));
}

// A drawing area not laid out yet has no pixels: the run still counts and writes its results.
TEST_F(RunTest, RunOnACanvasWithoutPixelsCounts)
{
    canvas = TCanvas(0, 0);
    ReplayedDraws draws({0.1, 0.1, 0.6, 0.8, 0.9, 0.9});
    Run("5", "3", draws);
    EXPECT_EQ(writes, (Writes{"InCircle=2", "Estimate=2.66666666666667"}));
}

// ---- On several threads ------------------------------------------------------------------------

// Eight chunks and a part, 2 109 497 points, whose draws cycle through four points with known
// pixels: (0.6, 0.8), on the circle at (170, 160), inside; the same one ulp higher, outside; the
// corner (50, 0), inside; and (0.999, 0.999) at (250, 200), outside. Chunk 5 starts with (0.5, 0.5)
// at (150, 100) and the very last point is (0.1, 0.1) at (70, 20), both inside in place of an
// inside point: pixels only those chunks mark.
constexpr std::int32_t kManyChunkPoints = 8 * 262'144 + 12'345;

std::vector<double> ManyChunkDraws()
{
    const double cycle[4][2] = {{0.6, 0.8}, {0.6, std::nextafter(0.8, 1.0)}, {0.0, 0.0}, {0.999, 0.999}};
    std::vector<double> draws;
    draws.reserve(2 * kManyChunkPoints);
    for (std::int32_t i = 0; i < kManyChunkPoints; ++i)
        draws.insert(draws.end(), {cycle[i % 4][0], cycle[i % 4][1]});
    const std::size_t chunk5 = 2 * std::size_t{5} * 262'144;
    draws[chunk5] = draws[chunk5 + 1] = 0.5;
    draws[draws.size() - 2] = draws[draws.size() - 1] = 0.1;
    return draws;
}

class RunOnThreads : public RunTest, public testing::WithParamInterface<int> {};

// The same pixels and count, and so the same texts, on every number of threads; while the run goes
// on, the canvas only ever shows points of the final picture.
TEST_P(RunOnThreads, GivesTheSamePictureAndTexts)
{
    ReplayedDraws draws(ManyChunkDraws());
    TWorkerPool pool(GetParam());
    std::vector<std::set<Pixel>> shown;
    canvas.OnChange = [&] { shown.push_back(PixelsOf(clRed)); };
    RunOn("5", std::to_string(kManyChunkPoints), draws, {pool, 0});

    const std::set<Pixel> final{{170, 160}, {50, 0}, {250, 200}, {150, 100}, {70, 20}};
    ExpectCircleAndOnly(final);
    // Points 0, 4, 8 … and 2, 6, 10 … are inside: 527 375 + 527 374. 4 × 1 054 749 ÷ 2 109 497 is
    // 2 + 2 ÷ 2 109 497 = 2.00000094809331319…, to 15 digits.
    EXPECT_EQ(writes, (Writes{"InCircle=1054749", "Estimate=2.00000094809331"}));
    EXPECT_EQ(draws.Used(), 2u * kManyChunkPoints);
    ASSERT_GE(shown.size(), 3u); // cleared, the circle, the end
    for (const std::set<Pixel>& picture : shown)
        EXPECT_TRUE(std::includes(final.begin(), final.end(), picture.begin(), picture.end()));
    EXPECT_EQ(shown.back(), final);
}

// A source fault in a chunk stops the run there on every number of threads, before the count is
// written: the first faulty draw by chunk is the one reported, as on one thread, even when a later
// chunk's fault is met first, and the picture is the one a run on one thread leaves, the points
// before the faulty draw. Chunk 3's first point lands on (100, 50), which no other point hits, and
// its last point has the fault. Chunk 4 starts with a point at (200, 150), the only one there, and
// a fault; spread, it is plotted before chunk 3's fault is met, and must not show.
TEST_P(RunOnThreads, StopsAtTheFirstFaultyDrawWithThePictureUpToIt)
{
    std::vector<double> faulty = ManyChunkDraws();
    constexpr std::size_t kChunk3 = 2 * std::size_t{3} * 262'144;
    constexpr std::size_t kChunk4 = 2 * std::size_t{4} * 262'144;
    faulty[kChunk3] = faulty[kChunk3 + 1] = 0.25;
    faulty[kChunk4 - 1] = 1.5; // chunk 3's last point's y draw
    faulty[kChunk4] = faulty[kChunk4 + 1] = 0.75;
    faulty[kChunk4 + 2] = -0.25;
    faulty[2 * (kManyChunkPoints - 1)] = 1e300;
    ReplayedDraws draws(std::move(faulty));
    TWorkerPool pool(GetParam());
    try {
        RunOn("5", std::to_string(kManyChunkPoints), draws, {pool, 0});
        FAIL() << "the run did not fail";
    } catch (const EDrawOutOfRange& error) {
        EXPECT_EQ(Utf16ToUtf8(error.Message()), "The random source gave 1.5, a draw outside [0, 1)");
    }
    EXPECT_EQ(writes, Writes{});
    ExpectCircleAndOnly({{170, 160}, {50, 0}, {250, 200}, {100, 50}});

    ReplayedDraws next({0.6, 0.8});
    RunOn("5", "1", next, {pool, 0});
    ExpectCircleAndOnly({{170, 160}});
    EXPECT_EQ(writes, (Writes{"InCircle=1", "Estimate=4"}));
}

// What the canvas's owner raises while the workers run ends the run there: the workers stop at
// their chunks' ends and the exception goes on once they have; the count is not written.
TEST_P(RunOnThreads, StopsWhenTheCanvasOwnerFails)
{
    ReplayedDraws draws(ManyChunkDraws());
    TWorkerPool pool(GetParam());
    int changes = 0;
    canvas.OnChange = [&] {
        if (++changes == 3) // after the clearing and the circle: the first picture of the points
            throw std::runtime_error("the window is gone");
    };
    EXPECT_THROW(RunOn("5", std::to_string(kManyChunkPoints), draws, {pool, 0}), std::runtime_error);
    EXPECT_EQ(writes, Writes{});

    canvas.OnChange = nullptr;
    ReplayedDraws next({0.6, 0.8});
    RunOn("5", "1", next, {pool, 0});
    EXPECT_EQ(writes, (Writes{"InCircle=1", "Estimate=4"}));
}

INSTANTIATE_TEST_SUITE_P(Threads, RunOnThreads, testing::ValuesIn(kThreadCounts),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

// As the program makes it, a run this long is spread over the default pool, and comes out the same.
TEST_F(RunTest, LongRunOnTheProgramsThreadsGivesTheSameTexts)
{
    ASSERT_GE(kManyChunkPoints, kSpreadFromPoints) << "the test's premise";
    ReplayedDraws draws(ManyChunkDraws());
    Run("5", std::to_string(kManyChunkPoints), draws);
    EXPECT_EQ(writes, (Writes{"InCircle=1054749", "Estimate=2.00000094809331"}));
}

// ---- With the real generator -------------------------------------------------------------------

TEST_F(RunTest, DefaultInputsEstimateInStepsOfFourHundredths)
{
    TRandomGenerator random;
    for (int run = 0; run < 20; ++run) {
        writes.clear();
        Run("5", "100", random);
        ASSERT_EQ(writes.size(), 2u);
        const int inside = std::stoi(writes[0].substr(9));
        EXPECT_LE(0, inside);
        EXPECT_LE(inside, 100);
        EXPECT_LE(PixelsOf(clRed).size(), 100u);
        // 4 × inside ÷ 100 = hundredths / 100, written with at most two decimals.
        const int hundredths = 4 * inside;
        std::string expected = std::to_string(hundredths / 100);
        if (hundredths % 100 != 0) {
            std::string decimals = std::to_string(100 + hundredths % 100).substr(1);
            if (decimals.back() == '0')
                decimals.pop_back();
            expected += Utf16ToUtf8(std::u16string(1, FormatSettings().DecimalSeparator)) + decimals;
        }
        EXPECT_EQ(writes[1], "Estimate=" + expected);
    }
}

TEST_F(RunTest, EachRunStartsFromAFreshSeed)
{
    TRandomGenerator random;
    Run("5", "100", random);
    const std::set<Pixel> first = PixelsOf(clRed);
    Run("5", "100", random);
    // 100 random pixels out of 40 000 twice the same would take the same seed.
    EXPECT_NE(PixelsOf(clRed), first);
}

TEST_F(RunTest, ManyPointsEstimatePiAndFillTheWholeSquare)
{
    constexpr int kPoints = 10'000'000;
    TRandomGenerator random;
    Run("1000", std::to_string(kPoints), random);

    // The count is binomial with p = π/4: the estimate's standard deviation is
    // 4·sqrt(p(1 - p)/n) = 5.2e-4 for n = 10^7. Six of them, 3.1e-3, fail a correct run about
    // once in 500 million.
    ASSERT_EQ(writes.size(), 2u);
    const double estimate = 4.0 * std::stoll(writes[0].substr(9)) / kPoints;
    EXPECT_NEAR(estimate, std::numbers::pi, 3.1e-3);

    // Every one of the 201 × 201 pixels is hit; the least likely, (250, 200), takes a point with
    // probability (1/400)² each, 62 expected. Nothing red lies outside the square.
    std::set<Pixel> square;
    for (int x = 50; x <= 250; ++x)
        for (int y = 0; y <= 200; ++y)
            square.insert({x, y});
    EXPECT_EQ(PixelsOf(clRed), square);
}

} // namespace
