// PlotPoints and CountInside, the fast plotter and counter, against the oracle: a plain loop over
// PlotPointExact, the extended-precision arithmetic one point at a time. For the same draws they
// must mark the same pixels and count the same points: on random draws over many sides, and on
// draws built to land within a few units in the last place of a pixel half, of the circle, or of
// a double rounding. Where the machine has MPFR, those built draws are also worked out by it, a way
// independent of the program's extended arithmetic, which PlotPointExact must agree with.
// Also the whole run against the oracle on the draws it took, and the generator's copies for each
// instruction set against each other. Every comparison runs once for each set's copies, skipped,
// and named, where the processor does not run the set.

#include "EachInstructionSet.h"
#include "Emulation.h"
#include "HostileFloatingPoint.h"
#include "Exceptions.h"
#include "Extended.h"
#include "MonteCarlo.h"
#include "PointPlot.h"
#include "Random.h"
#include "RecordedDraws.h"
#include "ReplayedDraws.h"
#include "SeededGenerator.h"
#include "SysUtils.h"
#include "ThreadCounts.h"
#include "WorkerPool.h"

#if MONTECARLO_WITH_MPFR
#include "MpfrOracle.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The oracle.
std::int64_t PlotExactly(std::span<const double> xs, std::span<const double> ys, std::int32_t side, SquareHits& hits)
{
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const PlottedPoint point = PlotPointExact(xs[i], ys[i], side);
        hits.Pixels.at((point.Row - kSquareTop) * kSquarePixels + point.Column - kSquareLeft) = 1;
        inside += point.Inside;
    }
    return inside;
}

// The outputs whose upper 53 bits make the draws, the low 11 bits set to a pattern that must not
// matter: the generator's outputs, for draws it can make (multiples of 2^-53 in [0, 1)).
std::vector<std::uint64_t> OutputsOf(std::span<const double> draws)
{
    std::vector<std::uint64_t> outputs;
    for (const double draw : draws)
        outputs.push_back(static_cast<std::uint64_t>(std::ldexp(draw, 53)) << 11 | 0x5A5);
    return outputs;
}

bool GeneratorCouldDraw(std::span<const double> draws)
{
    return std::all_of(draws.begin(), draws.end(), [](double draw) {
        return draw >= 0 && draw < 1 && std::ldexp(draw, 53) == std::floor(std::ldexp(draw, 53));
    });
}

// The fast plotter and counter of one set's copies, and for the set the program runs, the entry
// points that run its copies too; the counter also as it counts the program's own draws, unchecked.
struct FastPlotter {
    using Count = std::function<std::int64_t(std::span<const double>, std::span<const double>, std::int32_t)>;

    std::string name;
    std::function<std::int64_t(std::span<const double>, std::span<const double>, std::int32_t, SquareHits&)> plot;
    Count count;
    Count countInRange;
};

std::vector<FastPlotter> FastPlottersOf(TInstructionSet set)
{
    std::vector<FastPlotter> plotters{
        {std::string(InstructionSetName(set)) + " copy",
         [set](auto xs, auto ys, auto side, auto& hits) { return PlotPointsWith(set, xs, ys, side, hits); },
         [set](auto xs, auto ys, auto side) { return CountInsideWith(set, xs, ys, side); },
         [set](auto xs, auto ys, auto side) { return CountInsideWith(set, xs, ys, side, TDrawCheck::KnownInRange); }}};
    if (set == ChosenInstructionSet())
        plotters.push_back(
            {"PlotPoints", PlotPoints, [](auto xs, auto ys, auto side) { return CountInside(xs, ys, side); },
             [](auto xs, auto ys, auto side) { return CountInside(xs, ys, side, TDrawCheck::KnownInRange); }});
    return plotters;
}

// Plots the draws with the oracle and with a set's fast plotters, `block` points at a time, each
// block on fresh pictures: a pixel set wrongly cannot hide under a later right one, which on one
// picture would soon be red all over. Each fast counter must count as the oracle does too.
class Comparison {
public:
    Comparison(std::int32_t side, TInstructionSet set) : side_(side), set_(set) {}

    testing::AssertionResult Plot(std::span<const double> xs, std::span<const double> ys, std::size_t block)
    {
        for (std::size_t done = 0; done < xs.size(); done += block) {
            const std::size_t n = std::min(block, xs.size() - done);
            const std::span blockXs = xs.subspan(done, n);
            const std::span blockYs = ys.subspan(done, n);
            exact_ = {};
            const std::int64_t exactInside = PlotExactly(blockXs, blockYs, side_, exact_);
            points_ += static_cast<std::int64_t>(n);
            inside_ += exactInside;
            for (const FastPlotter& plotter : plotters_) {
                fast_ = {};
                const std::int64_t fastInside = plotter.plot(blockXs, blockYs, side_, fast_);
                const std::int64_t countedInside = plotter.count(blockXs, blockYs, side_);
                const std::int64_t countedUnchecked = plotter.countInRange(blockXs, blockYs, side_);
                if (fastInside != exactInside || countedInside != exactInside || countedUnchecked != exactInside)
                    return testing::AssertionFailure()
                           << plotter.name << ", side " << side_ << ", block at point " << done << ": " << fastInside
                           << " plotted, " << countedInside << " and " << countedUnchecked
                           << " counted (checked, unchecked) inside, the oracle counts " << exactInside;
                if (fast_.Pixels != exact_.Pixels)
                    return testing::AssertionFailure() << plotter.name << ", side " << side_ << ", block at point "
                                                       << done << ": " << FirstDifference(blockXs, blockYs);
            }
            // Draws the generator could make are counted by their outputs' integers too, unless a
            // point lies too near the circle for them.
            if (!GeneratorCouldDraw(blockXs) || !GeneratorCouldDraw(blockYs))
                continue;
            const std::vector<std::uint64_t> outputsX = OutputsOf(blockXs);
            const std::vector<std::uint64_t> outputsY = OutputsOf(blockYs);
            const std::optional<std::int64_t> counted = CountByOutputsWith(set_, outputsX, outputsY);
            ++(counted ? decided_ : undecided_);
            if (counted && *counted != exactInside)
                return testing::AssertionFailure() << InstructionSetName(set_) << " copy's integers, side " << side_
                                                   << ", block at point " << done << ": " << *counted
                                                   << " inside, the oracle counts " << exactInside;
            fast_ = {};
            const std::optional<std::int64_t> plotted = PlotByOutputsWith(set_, outputsX, outputsY, fast_);
            ++(plotted ? plotDecided_ : plotUndecided_);
            if (plotted && (*plotted != exactInside || fast_.Pixels != exact_.Pixels))
                return testing::AssertionFailure() << InstructionSetName(set_) << " copy's integers, side " << side_
                                                   << ", block at point " << done << ": " << *plotted
                                                   << " plotted inside (the oracle counts " << exactInside << "); "
                                                   << FirstDifference(blockXs, blockYs);
        }
        return testing::AssertionSuccess();
    }

    std::int64_t Points() const { return points_; }
    std::int64_t Inside() const { return inside_; }
    // Blocks that the outputs' integers decided, and that they left to the exact way.
    std::int64_t Decided() const { return decided_; }
    std::int64_t Undecided() const { return undecided_; }
    // The same for plotting by them.
    std::int64_t PlotDecided() const { return plotDecided_; }
    std::int64_t PlotUndecided() const { return plotUndecided_; }

private:
    std::string FirstDifference(std::span<const double> xs, std::span<const double> ys) const
    {
        std::ostringstream out;
        out.precision(17);
        for (std::size_t i = 0; i < fast_.Pixels.size(); ++i) {
            if (fast_.Pixels[i] == exact_.Pixels[i])
                continue;
            const int column = kSquareLeft + static_cast<int>(i % kSquarePixels);
            const int row = kSquareTop + static_cast<int>(i / kSquarePixels);
            out << "pixel (" << column << ", " << row << ") is " << (fast_.Pixels[i] == 0 ? "unset" : "set")
                << " by the fast plot";
            for (std::size_t p = 0; p < xs.size(); ++p) {
                const PlottedPoint point = PlotPointExact(xs[p], ys[p], side_);
                if (point.Column == column && point.Row == row)
                    out << "; the oracle plots draws (" << xs[p] << ", " << ys[p] << ") there";
            }
            return out.str();
        }
        return "no difference";
    }

    std::int32_t side_;
    TInstructionSet set_;
    std::vector<FastPlotter> plotters_ = FastPlottersOf(set_);
    SquareHits fast_;
    SquareHits exact_;
    std::int64_t points_ = 0;
    std::int64_t inside_ = 0;
    std::int64_t decided_ = 0;
    std::int64_t undecided_ = 0;
    std::int64_t plotDecided_ = 0;
    std::int64_t plotUndecided_ = 0;
};

// The generator's copies build their draws differently (AVX-512 and AArch64 convert 64-bit
// integers, the others assemble the double from its bits); each must give the baseline's draws, all
// multiples of 2^-53 in [0, 1) using all 53 bits, and end in the same state.
class GeneratorCopies : public EachInstructionSet {};

TEST_P(GeneratorCopies, GiveTheBaselinesDraws)
{
    constexpr std::size_t kDraws = 1 << 16;
    TRandomStream reference(99);
    std::vector<double> expected(kDraws + 5); // a partial last step too
    reference.FillWith(TInstructionSet::Baseline, expected);
    TRandomStream generator(99);
    std::vector<double> draws(kDraws + 5);
    generator.FillWith(Set(), draws);
    EXPECT_EQ(draws, expected);
    std::vector<double> next(8);
    std::vector<double> expectedNext(8);
    generator.FillWith(Set(), next);
    reference.FillWith(TInstructionSet::Baseline, expectedNext);
    EXPECT_EQ(next, expectedNext);
    std::uint64_t lowBits = 0;
    for (const double draw : draws) {
        ASSERT_GE(draw, 0.0);
        ASSERT_LT(draw, 1.0);
        const double scaled = std::ldexp(draw, 53);
        ASSERT_EQ(scaled, std::floor(scaled)) << draw;
        lowBits |= static_cast<std::uint64_t>(scaled) & 1;
    }
    EXPECT_EQ(lowBits, 1u) << "the 53rd bit is never set";
}

INSTANTIATE_TEST_SUITE_P(Sets, GeneratorCopies, testing::ValuesIn(kInstructionSets), SetTestName);

// PlotDrawnPoints takes the y draws straight from the generator's lanes rather than from memory,
// and CountDrawnPoints both from the lanes' outputs. They must plot and count the very points the
// stream's DrawPoints gives, block by block, as the oracle does, and leave the stream where
// DrawPoints leaves it. Counts that are not whole groups (of four steps of eight points), or not
// whole steps, make the lanes step for the last points apart from the groups: one, two or three
// steps, and a part. Several blocks in one call pair each block's x draws with its own y draws, a
// block's part step included, and a block left to the draws sends all of them there.
struct DrawnRow {
    const char* name;
    std::uint64_t seed;
    std::size_t points;
    std::size_t block = 1024;
};
void PrintTo(const DrawnRow& row, std::ostream* os) { *os << row.name; }

// The seed whose first block has a y draw of 0x1.170a3d70a3ecap-2, which 200 takes within 2^-37 of
// the half 54.5 (point 939): found by searching the seeds for a draw in the band of 2^-30 about a
// half that the fast way leaves to the exact one, together with the rest of its group. A y draw, so
// that the exact way needs the group's y draws, which the lanes made, in memory.
constexpr std::uint64_t kSeedNearAHalf = 204565;

// The row's points drawn and stored, with what the exact arithmetic makes of them and the draws the
// stream gives after them; on each set.
class DrawnPoints : public EachRowOnEachSet<DrawnRow> {
protected:
    static constexpr std::int32_t kSide = 2147483647;

    void SetUp() override
    {
        EachRowOnEachSet::SetUp();
        if (IsSkipped())
            return;
        const DrawnRow& row = TheRow();
        TRandomStream stored(row.seed);
        for (std::size_t begin = 0; begin < row.points; begin += row.block) {
            const std::size_t points = std::min(row.block, row.points - begin);
            const std::span xs = std::span(xs_).subspan(begin, points);
            const std::span ys = std::span(ys_).subspan(begin, points);
            stored.DrawPoints(xs, ys);
            expectedInside_ += PlotExactly(xs, ys, kSide, expected_);
        }
        stored.Fill(expectedNext_);
    }

    // What a plotter or a counter left of the stream, against what storing the draws leaves.
    void ExpectTheStreamGoesOnAsStored(TRandomStream& drawn, const std::string& name) const
    {
        std::vector<double> next(expectedNext_.size());
        drawn.Fill(next);
        EXPECT_EQ(next, expectedNext_) << name << ": the stream goes on elsewhere";
    }

    std::vector<double> xs_ = std::vector<double>(TheRow().points);
    std::vector<double> ys_ = std::vector<double>(TheRow().points);
    SquareHits expected_;
    std::int64_t expectedInside_ = 0;
    std::vector<double> expectedNext_ = std::vector<double>(9);
};

TEST_P(DrawnPoints, PlotTheStreamsPointsLikeTheOracle)
{
    using Plot = std::function<std::int64_t(TRandomStream&, std::size_t, std::span<std::uint64_t>, SquareHits&)>;
    const TInstructionSet set = Set();
    std::vector<std::pair<std::string, Plot>> plotters{
        {std::string(InstructionSetName(set)) + " copy", [set](auto& stream, auto points, auto block, auto& hits) {
             return PlotDrawnPointsWith(set, stream, points, block, kSide, hits);
         }}};
    if (set == ChosenInstructionSet())
        plotters.emplace_back("PlotDrawnPoints", [](auto& stream, auto points, auto block, auto& hits) {
            return PlotDrawnPoints(stream, points, block, kSide, hits);
        });
    for (const auto& [name, plot] : plotters) {
        TRandomStream drawn(TheRow().seed);
        std::vector<std::uint64_t> block(TheRow().block);
        SquareHits hits;
        EXPECT_EQ(plot(drawn, TheRow().points, block, hits), expectedInside_) << name;
        EXPECT_TRUE(hits.Pixels == expected_.Pixels) << name;
        ExpectTheStreamGoesOnAsStored(drawn, name);
    }
}

TEST_P(DrawnPoints, CountTheStreamsPointsLikeTheOracle)
{
    using Count = std::function<std::int64_t(TRandomStream&, std::size_t, std::span<std::uint64_t>)>;
    const TInstructionSet set = Set();
    std::vector<std::pair<std::string, Count>> counters{
        {std::string(InstructionSetName(set)) + " copy", [set](auto& stream, auto points, auto block) {
             return CountDrawnPointsWith(set, stream, points, block, kSide);
         }}};
    if (set == ChosenInstructionSet())
        counters.emplace_back("CountDrawnPoints", [](auto& stream, auto points, auto block) {
            return CountDrawnPoints(stream, points, block, kSide);
        });
    for (const auto& [name, count] : counters) {
        TRandomStream drawn(TheRow().seed);
        std::vector<std::uint64_t> block(TheRow().block);
        EXPECT_EQ(count(drawn, TheRow().points, block), expectedInside_) << name;
        ExpectTheStreamGoesOnAsStored(drawn, name);
    }
}

TEST(DrawnPointsInBlocks, NeedRoomForABlock)
{
    TRandomStream stream(1);
    SquareHits hits;
    EXPECT_THROW(PlotDrawnPoints(stream, 1, {}, 5, hits), std::invalid_argument);
    EXPECT_THROW(CountDrawnPoints(stream, 1, {}, 5), std::invalid_argument);
    EXPECT_EQ(CountDrawnPoints(stream, 0, {}, 5), 0) << "no points need no room";
}

TEST(SeedNearAHalf, HasADrawInTheBandLeftToTheExactWay)
{
    // The premise of the row below: 200 × draw is exact in long double (61 significant bits).
    std::vector<double> xs(1024);
    std::vector<double> ys(1024);
    TRandomStream(kSeedNearAHalf).DrawPoints(xs, ys);
    const long double scaled = 200.0L * ys[939];
    EXPECT_LT(std::fabs(scaled - 54.5L), 0x1.0p-30L) << std::hexfloat << ys[939];
}

// Seeds whose first block has a point with x² + y² within 2^-29 of 1, which the outputs' integers
// leave to the exact way: found by searching the seeds for a block they leave undecided. The
// first such point lies outside; the other, inside, is the one the integers would miscount if
// nothing sent it to the exact way.
constexpr std::uint64_t kSeedNearTheCircle = 168320;
constexpr std::uint64_t kSeedInsideNearTheCircle = 1081894;

struct NearTheCircleRow {
    const char* name;
    std::uint64_t seed;
    std::size_t point;
    bool inside;
};
void PrintTo(const NearTheCircleRow& row, std::ostream* os) { *os << row.name; }

using SeedNearTheCircle = EachRowOnEachSet<NearTheCircleRow>;

TEST_P(SeedNearTheCircle, HasAPointTheIntegersLeaveToTheExactWay)
{
    const NearTheCircleRow& row = TheRow();
    std::vector<double> xs(1024);
    std::vector<double> ys(1024);
    TRandomStream(row.seed).DrawPoints(xs, ys);
    const double x = xs[row.point];
    const double y = ys[row.point];
    const long double squares = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    EXPECT_LT(std::fabs(squares - 1), 0x1.0p-29L) << std::hexfloat << x << ", " << y;
    EXPECT_EQ(PlotPointExact(x, y, 2147483647).Inside, row.inside);
    EXPECT_EQ(CountByOutputsWith(Set(), OutputsOf(xs), OutputsOf(ys)), std::nullopt);
}

const NearTheCircleRow kNearTheCircleRows[] = {
    {"Outside", kSeedNearTheCircle, 566, false},
    {"Inside", kSeedInsideNearTheCircle, 94, true},
};

INSTANTIATE_TEST_SUITE_P(Seeds, SeedNearTheCircle,
                         testing::Combine(testing::ValuesIn(kNearTheCircleRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<NearTheCircleRow>);

const DrawnRow kDrawnRows[] = {
    DrawnRow{"RunBlock", 1, 1024},
    DrawnRow{"WholeGroupsAndAPart", 2, 1000},
    DrawnRow{"PartialStep", 3, 1001},
    DrawnRow{"GroupsAndTwoSteps", 6, 1008},
    DrawnRow{"GroupsThreeStepsAndAPart", 7, 1023},
    DrawnRow{"FewerThanAGroup", 4, 7},
    DrawnRow{"NoPoints", 5, 0},
    DrawnRow{"DrawNearAHalf", kSeedNearAHalf, 1024},
    DrawnRow{"PointNearTheCircle", kSeedNearTheCircle, 1024},
    DrawnRow{"InsidePointNearTheCircle", kSeedInsideNearTheCircle, 1024},
    DrawnRow{"Blocks", 8, 4072},
    DrawnRow{"BlocksOfPartSteps", 9, 3003, 1001},
    DrawnRow{"BlocksOfOneStep", 10, 20, 8},
    DrawnRow{"BlocksAfterOneNearAHalf", kSeedNearAHalf, 3072},
    DrawnRow{"BlocksAfterOneNearTheCircle", kSeedInsideNearTheCircle, 2500},
};

INSTANTIATE_TEST_SUITE_P(Counts, DrawnPoints,
                         testing::Combine(testing::ValuesIn(kDrawnRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<DrawnRow>);

struct SideRow {
    const char* name;
    std::int32_t side;
};
void PrintTo(const SideRow& row, std::ostream* os) { *os << row.name; }

const SideRow kSides[] = {
    {"One", 1},
    {"Two", 2},
    {"Three", 3},
    {"Five", 5},
    {"Seven", 7},
    {"Thousand", 1000},
    {"LargestInt32", 2147483647}, // products up to 84 bits: double roundings occur
    {"MinusFive", -5},
    {"SmallestInt32", INT32_MIN}, // side² = 2^62
};

// Compares `points` random points in blocks of the run's size and of sizes that leave remainders.
void CompareRandomPoints(std::int32_t side, std::int64_t points, TInstructionSet set)
{
    TRandomStream random(0x5EED0000u + static_cast<std::uint32_t>(side));
    constexpr std::size_t kBlocks[] = {1024, 1000, 37, 4096};
    std::vector<double> xs(4096);
    std::vector<double> ys(4096);
    Comparison comparison(side, set);
    for (std::size_t round = 0; comparison.Points() < points; ++round) {
        const std::size_t block = kBlocks[round % std::size(kBlocks)];
        random.DrawPoints(xs, ys);
        ASSERT_TRUE(comparison.Plot(xs, ys, block));
    }
    // The draws were uniform: about π/4 of them inside. A random point lies in the band along the
    // circle that the outputs' integers leave undecided with probability about 2^-28, so nearly
    // every block is decided by them (one of 1024 points is left undecided about once in 250 000).
    // Plotting leaves a block to the draws also when a coordinate lies within 403·2^-32 of a
    // pixel's edge, about once in 5 000 blocks of 1024 and in 1 250 of 4096.
    EXPECT_NEAR(static_cast<double>(comparison.Inside()) / comparison.Points(), std::numbers::pi / 4, 0.01);
    EXPECT_GT(comparison.Decided(), 0);
    EXPECT_LE(comparison.Undecided() * 1000, comparison.Decided());
    EXPECT_GT(comparison.PlotDecided(), 0);
    EXPECT_LE(comparison.PlotUndecided() * 200, comparison.PlotDecided());
}

using RandomDraws = EachRowOnEachSet<SideRow>;

TEST_P(RandomDraws, PlotLikeTheOracle)
{
    // 1.2 million points for each of the nine sides: more than 10^7 in all, on each set (fewer
    // under an emulator: MONTECARLO_RANDOM_SCALE).
    CompareRandomPoints(TheRow().side, ScaledForEmulation(1'200'000), Set());
}

// The long comparison, 10^9 points over the nine sides, runs when MONTECARLO_LONG_DIFFERENTIAL=1.
TEST_P(RandomDraws, LongPlotLikeTheOracle)
{
    const char* const enabled = std::getenv("MONTECARLO_LONG_DIFFERENTIAL");
    if (enabled == nullptr || std::string(enabled) != "1")
        GTEST_SKIP() << "set MONTECARLO_LONG_DIFFERENTIAL=1 to compare 10^9 points";
    CompareRandomPoints(TheRow().side, 1'000'000'000 / std::ssize(kSides) + 1, Set());
}

INSTANTIATE_TEST_SUITE_P(Sides, RandomDraws,
                         testing::Combine(testing::ValuesIn(kSides), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<SideRow>);

struct WholeRunRow {
    const char* name;
    std::int32_t side;
    std::int32_t points;
    bool fillsTheSquare;
};
void PrintTo(const WholeRunRow& row, std::ostream* os) { *os << row.name; }

using WholeRun = EachRowOnEachSet<WholeRunRow>;

// The in-circle text and the canvas of the whole run on `random`, as the window makes it but on
// `threads` threads, spread whatever its length, with a set's copies of the loops.
std::u16string RunOnCanvas(const WholeRunRow& row, TRandomSource& random, int threads, TInstructionSet set,
                           TCanvas& canvas)
{
    std::u16string inCircle;
    TWorkerPool pool(threads);
    RunMonteCarlo(IntToStr(row.side), IntToStr(row.points), canvas, random,
                  {[&](const std::u16string& text) { inCircle = text; }, [](const std::u16string&) {}}, {pool, 0},
                  set);
    return inCircle;
}

// Whether the canvas shows exactly the square's hit pixels red.
testing::AssertionResult ShowsThePixels(const TCanvas& canvas, const SquareHits& expected)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool inSquare =
                x >= kSquareLeft && x < kSquareLeft + kSquarePixels && y >= kSquareTop && y < kSquareTop + kSquarePixels;
            const bool hit = inSquare && expected.Pixels[(y - kSquareTop) * kSquarePixels + x - kSquareLeft] != 0;
            if ((canvas.GetPixel(x, y) == clRed) != hit)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << (hit ? "not red" : "red");
        }
    return testing::AssertionSuccess();
}

// The whole run on random draws, as the window makes it but on each number of threads, spread
// whatever its length: its picture and its count against the oracle's for the same draws, through
// several paints of the canvas and, in the longer runs, on past the moment the square is full,
// after which the run only counts. Once on the draws stored and checked, as another source's, and
// once on the generator's own streams, plotted from its outputs. A chunk's draws depend on the seed
// and the chunk alone, so every run takes the same draws, and the oracle plots them once.
TEST_P(WholeRun, PaintsAndCountsLikeTheOracle)
{
    const WholeRunRow& row = TheRow();
    const std::uint64_t seed = 0xD1FF0000u + static_cast<std::uint32_t>(row.points);
    std::vector<double> oracleXs;
    std::vector<double> oracleYs;
    SquareHits expected;
    std::int64_t expectedInside = 0;
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(testing::Message() << "on " << threads << " threads");
        RecordedDraws draws(seed);
        TCanvas canvas(320, 220);
        const std::u16string inCircle = RunOnCanvas(row, draws, threads, Set(), canvas);

        const std::vector<double> xs = draws.Xs();
        const std::vector<double> ys = draws.Ys();
        ASSERT_EQ(xs.size(), static_cast<std::size_t>(row.points));
        if (oracleXs.empty()) {
            expectedInside = PlotExactly(xs, ys, row.side, expected);
            ASSERT_EQ(expected.AllHit(), row.fillsTheSquare) << "the row's premise";
            oracleXs = xs;
            oracleYs = ys;
        } else {
            ASSERT_TRUE(xs == oracleXs && ys == oracleYs) << "the run took other draws than on "
                                                          << kThreadCounts[0] << " thread";
        }
        EXPECT_EQ(inCircle, IntToStr(expectedInside)) << "stored draws";
        EXPECT_TRUE(ShowsThePixels(canvas, expected)) << "stored draws";

        SeededGenerator own(seed);
        TCanvas ownCanvas(320, 220);
        EXPECT_EQ(RunOnCanvas(row, own, threads, Set(), ownCanvas), IntToStr(expectedInside)) << "own streams";
        EXPECT_TRUE(ShowsThePixels(ownCanvas, expected)) << "own streams";
    }
}

// Each run spans several chunks of 262 144 points; the last, on nine chunks, gives each of seven
// threads at least one.
const WholeRunRow kWholeRunRows[] = {
    {"SquareStillFilling", 7, 300'001, false},
    {"PastTheFullSquare", 5, 1'500'000, true},
    {"PastTheFullSquareLargestSide", 2147483647, 1'500'007, true},
    {"PastTheFullSquareNegativeSide", -5, 1'200'000, true},
    {"NineChunks", 1000, 2'300'000, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, WholeRun,
                         testing::Combine(testing::ValuesIn(kWholeRunRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<WholeRunRow>);

// Constructed draws at scattered places among random ones, so that the fast plotter sees them beside
// points it can decide on its own: the x draws and the y draws.
std::pair<std::vector<double>, std::vector<double>> AmongRandomDraws(const std::vector<double>& specialXs,
                                                                    const std::vector<double>& specialYs)
{
    TRandomStream random(77);
    std::vector<double> xs(1024 + 64 * specialXs.size());
    std::vector<double> ys(xs.size());
    random.DrawPoints(xs, ys);
    for (std::size_t i = 0; i < specialXs.size(); ++i) {
        const std::size_t at = (i * 61 + 5) % xs.size();
        xs[at] = specialXs[i];
        ys[at] = specialYs[i];
    }
    return {xs, ys};
}

// Constructed draws are first worked out by MPFR, which PlotPointExact must agree with; then they
// are compared among random ones, through a set's copies.
testing::AssertionResult PlotAlikeAmongRandomDraws(std::int32_t side, const std::vector<double>& specialXs,
                                                   const std::vector<double>& specialYs, TInstructionSet set)
{
#if MONTECARLO_WITH_MPFR
    for (std::size_t i = 0; i < specialXs.size(); ++i) {
        const PlottedPoint exact = PlotPointExact(specialXs[i], specialYs[i], side);
        const PlottedPoint byMpfr = mpfr_oracle::PlotPoint(specialXs[i], specialYs[i], side);
        if (exact != byMpfr)
            return testing::AssertionFailure()
                   << "draws (" << std::hexfloat << specialXs[i] << ", " << specialYs[i] << std::defaultfloat
                   << "), side " << side << ": PlotPointExact gives (" << exact.Column << ", " << exact.Row << ", "
                   << exact.Inside << "), MPFR (" << byMpfr.Column << ", " << byMpfr.Row << ", " << byMpfr.Inside
                   << ")";
    }
#endif
    const auto [xs, ys] = AmongRandomDraws(specialXs, specialYs);
    return Comparison(side, set).Plot(xs, ys, 1024);
}

// The draws from `steps` units in the last place below `draw` to as many above.
std::vector<double> Around(double draw, int steps)
{
    std::vector<double> draws{draw};
    double below = draw;
    double above = draw;
    for (int i = 0; i < steps; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1.0);
        draws.push_back(below);
        draws.push_back(above);
    }
    return draws;
}

#if MONTECARLO_WITH_MPFR
// The point's stored coordinate: the extended product rounded to double, by MPFR.
double Coordinate(double draw, std::int32_t side)
{
    return mpfr_oracle::Coordinate(draw, side);
}
#endif

struct HalfRow {
    const char* name;
    std::int32_t side;
    double scaled; // the half that (coordinate × 200) ÷ side lands on or near
};
void PrintTo(const HalfRow& row, std::ostream* os) { *os << row.name; }

using NearPixelHalves = EachRowOnEachSet<HalfRow>;

// Draws within four units in the last place of the one that lands on the half, as the column's
// draw and as the row's, and draws 2^-28 off the half: just outside the band the fast plotter
// leaves to the oracle, so those it decides itself.
TEST_P(NearPixelHalves, PlotLikeTheOracle)
{
    const HalfRow& row = TheRow();
    const double draw = row.scaled / kSquareSize;
    std::vector<double> near = Around(draw, 4);
    for (const double offset : {-0x1.0p-28, 0x1.0p-28})
        near.push_back((row.scaled + offset) / kSquareSize);
    std::vector<double> xs;
    std::vector<double> ys;
    for (const double d : near) {
        xs.insert(xs.end(), {d, 0.3});
        ys.insert(ys.end(), {0.3, d});
    }
    EXPECT_TRUE(PlotAlikeAmongRandomDraws(row.side, xs, ys, Set()));
}

// On side 200 the coordinate is the scaled value itself, so these draws land exactly on halves;
// the other sides land within a few units in the last place of them.
const HalfRow kHalfRows[] = {
    {"Column50Point5", 200, 0.5},
    {"Column51Point5", 200, 1.5},
    {"Column199Point5", 200, 149.5},
    {"Column249Point5", 200, 199.5},
    {"Row100Point5", 200, 100.5},
    {"SideOne", 1, 0.5},
    {"SideFive", 5, 1.5},
    {"SideSeven", 7, 99.5},
    {"SideMinusFive", -5, 149.5},
    {"LargestInt32", 2147483647, 150.5},
    {"SmallestInt32", INT32_MIN, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Halves, NearPixelHalves,
                         testing::Combine(testing::ValuesIn(kHalfRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<HalfRow>);

TEST(ConstructedHalves, DrawsLandOnHalvesOfSide200)
{
    // The table's premise: on side 200 these draws give coordinates exactly on the half, which the
    // oracle rounds to the even neighbour.
#if MONTECARLO_WITH_MPFR
    EXPECT_EQ(Coordinate(0.5 / 200, 200), 0.5);
    EXPECT_EQ(Coordinate(1.5 / 200, 200), 1.5);
    EXPECT_EQ(Coordinate(199.5 / 200, 200), 199.5);
#endif
    EXPECT_EQ(PlotPointExact(0.5 / 200, 0.5 / 200, 200), (PlottedPoint{50, 0, true}));
    EXPECT_EQ(PlotPointExact(1.5 / 200, 1.5 / 200, 200), (PlottedPoint{52, 2, true}));
    EXPECT_EQ(PlotPointExact(199.5 / 200, 199.5 / 200, 200).Column, 250);
}

struct CircleRow {
    const char* name;
    std::int32_t side;
    double drawX;
    double drawY;
};
void PrintTo(const CircleRow& row, std::ostream* os) { *os << row.name; }

using NearTheCircle = EachRowOnEachSet<CircleRow>;

// Each row's draws put the point exactly on the circle; the draws around them, up to three units in
// the last place either way, put it just inside or just outside.
TEST_P(NearTheCircle, PlotLikeTheOracle)
{
    const CircleRow& row = TheRow();
#if MONTECARLO_WITH_MPFR
    const double x = Coordinate(row.drawX, row.side);
    const double y = Coordinate(row.drawY, row.side);
    ASSERT_EQ(mpfr_oracle::CompareWithTheCircle(x, y, row.side), 0) << "the row's draws do not land on the circle";
#endif
    ASSERT_TRUE(PlotPointExact(row.drawX, row.drawY, row.side).Inside);

    std::vector<double> xs;
    std::vector<double> ys;
    for (const double dx : Around(row.drawX, 3))
        for (const double dy : Around(row.drawY, 3)) {
            xs.push_back(dx);
            ys.push_back(dy);
        }
    EXPECT_TRUE(PlotAlikeAmongRandomDraws(row.side, xs, ys, Set()));
}

const CircleRow kCircleRows[] = {
    {"Side5", 5, 0.6, 0.8},             // 3² + 4² = 5²
    {"Side5Swapped", 5, 0.8, 0.6},
    {"Side1000", 1000, 0.6, 0.8},
    {"Side65", 65, 5.0 / 13, 12.0 / 13}, // 25² + 60² = 65²
    {"SideMinus5", -5, 0.6, 0.8},
    {"Side2147483645", 2147483645, 0.6, 0.8},
    {"SideMinus2147483645", -2147483645, 0.6, 0.8},
};

INSTANTIATE_TEST_SUITE_P(Circle, NearTheCircle,
                         testing::Combine(testing::ValuesIn(kCircleRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<CircleRow>);

#if MONTECARLO_WITH_MPFR
// Whether draw × side rounds differently to 64 then 53 bits than straight to 53, by MPFR; and the
// program's product, rounded to double, must be the twice-rounded one.
bool DoubleRounds(double draw, std::int32_t side)
{
    const double twice = Coordinate(draw, side);
    EXPECT_EQ(twice, (Extended(draw) * Extended(side)).ToDouble()) << "draw " << draw << ", side " << side;
    return twice != mpfr_oracle::Coordinate(draw, side, 53);
}
#endif

// Draws found by a search with exact rational arithmetic, m·2^-e: their product with the side,
// rounded to 64 bits, lands on a 53-bit midpoint whose even neighbour is a coordinate exactly on a
// pixel half. A single rounding gives the other neighbour, one unit in the last place away, and so
// the other pixel.
struct DoubleRoundingRow {
    const char* name;
    std::int32_t side;
    std::uint64_t m;
    int e;
    // The points (draw, 0.3) and (0.3, draw), by MPFR: the half goes to the even pixel.
    PlottedPoint asX;
    PlottedPoint asY;
};
void PrintTo(const DoubleRoundingRow& row, std::ostream* os) { *os << row.name; }

using DoubleRoundingOnAHalf = EachRowOnEachSet<DoubleRoundingRow>;

TEST_P(DoubleRoundingOnAHalf, PlotLikeTheOracle)
{
    const DoubleRoundingRow& row = TheRow();
    const double draw = std::ldexp(static_cast<double>(row.m), -row.e);
#if MONTECARLO_WITH_MPFR
    ASSERT_TRUE(DoubleRounds(draw, row.side)) << "the row's draw does not double-round";

    // The premise: the double-rounded coordinate is on a pixel half, the single-rounded one is not,
    // and the two give different pixels; as the column's draw and as the row's.
    const double x = Coordinate(draw, row.side);
    const double once = mpfr_oracle::Coordinate(draw, row.side, 53);
    ASSERT_TRUE(mpfr_oracle::OnAPixelHalf(x, row.side));
    ASSERT_FALSE(mpfr_oracle::OnAPixelHalf(once, row.side));
    ASSERT_NE(mpfr_oracle::Pixel(once, row.side, 0), mpfr_oracle::Pixel(x, row.side, 0));
    ASSERT_EQ(mpfr_oracle::PlotPoint(draw, 0.3, row.side), row.asX) << "the row, by MPFR";
    ASSERT_EQ(mpfr_oracle::PlotPoint(0.3, draw, row.side), row.asY) << "the row, by MPFR";
#endif
    EXPECT_EQ(PlotPointExact(draw, 0.3, row.side), row.asX);
    EXPECT_EQ(PlotPointExact(0.3, draw, row.side), row.asY);

    EXPECT_TRUE(PlotAlikeAmongRandomDraws(row.side, {draw, 0.3}, {0.3, draw}, Set()));
}

const DoubleRoundingRow kDoubleRoundingRows[] = {
    {"Scaled148Point5", 152540775, 6687845446645187, 53, {198, 60, true}, {110, 148, true}},
    {"Scaled149Point5", 516418825, 6732881442918891, 53, {200, 60, true}, {110, 150, true}},
    {"Scaled199Point5", 516418825, 8984681256604139, 53, {250, 60, false}, {110, 200, false}},
    {"Scaled199Point5NegativeSide", -516418825, 8984681256604139, 53, {250, 60, false}, {110, 200, false}},
    {"Scaled149Point5LargerSide", 2064979275, 6732881442918891, 53, {200, 60, true}, {110, 150, true}},
    {"Scaled199Point5LargerSide", 2064979275, 8984681256604139, 53, {250, 60, false}, {110, 200, false}},
};

INSTANTIATE_TEST_SUITE_P(DoubleRounding, DoubleRoundingOnAHalf,
                         testing::Combine(testing::ValuesIn(kDoubleRoundingRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<DoubleRoundingRow>);

// The draws that double rounding puts on a pixel half, by the outputs' integers: too near the
// pixel's edge for them, as the column's draw and as the row's, and left to the draws.
TEST_P(DoubleRoundingOnAHalf, AreLeftUndecidedByTheOutputsIntegers)
{
    const DoubleRoundingRow& row = TheRow();
    ASSERT_LE(row.e, 53) << "a draw the generator can make";
    const std::vector<double> draw{std::ldexp(static_cast<double>(row.m), -row.e)};
    const std::vector<double> other{0.375};
    SquareHits hits;
    EXPECT_EQ(PlotByOutputsWith(Set(), OutputsOf(draw), OutputsOf(other), hits), std::nullopt) << "as the column's";
    EXPECT_EQ(PlotByOutputsWith(Set(), OutputsOf(other), OutputsOf(draw), hits), std::nullopt) << "as the row's";
    EXPECT_TRUE(hits.Pixels == SquareHits{}.Pixels) << "nothing is marked";
}

// The same for the circle: draws, found likewise, whose double-rounded x is the largest coordinate
// with x² + y² <= side² for the row's y (the sum in extended precision), while the
// single rounding gives the next double, outside.
struct CircleDoubleRoundingRow {
    const char* name;
    std::int32_t side;
    std::uint64_t mX; // drawX = mX·2^-53
    std::uint64_t mY;
    // The points (drawX, drawY) and (drawY, drawX), by MPFR: both inside.
    PlottedPoint asXY;
    PlottedPoint asYX;
};
void PrintTo(const CircleDoubleRoundingRow& row, std::ostream* os) { *os << row.name; }

using DoubleRoundingOnTheCircle = EachRowOnEachSet<CircleDoubleRoundingRow>;

TEST_P(DoubleRoundingOnTheCircle, PlotLikeTheOracle)
{
    const CircleDoubleRoundingRow& row = TheRow();
    const double drawX = std::ldexp(static_cast<double>(row.mX), -53);
    const double drawY = std::ldexp(static_cast<double>(row.mY), -53);
#if MONTECARLO_WITH_MPFR
    ASSERT_TRUE(DoubleRounds(drawX, row.side)) << "the row's x draw does not double-round";

    const double y = Coordinate(drawY, row.side);
    const double x = Coordinate(drawX, row.side);
    const double once = mpfr_oracle::Coordinate(drawX, row.side, 53);
    ASSERT_LE(mpfr_oracle::CompareWithTheCircle(x, y, row.side), 0);
    ASSERT_GT(mpfr_oracle::CompareWithTheCircle(once, y, row.side), 0);
    ASSERT_EQ(mpfr_oracle::PlotPoint(drawX, drawY, row.side), row.asXY) << "the row, by MPFR";
    ASSERT_EQ(mpfr_oracle::PlotPoint(drawY, drawX, row.side), row.asYX) << "the row, by MPFR";
#endif
    EXPECT_EQ(PlotPointExact(drawX, drawY, row.side), row.asXY);
    EXPECT_EQ(PlotPointExact(drawY, drawX, row.side), row.asYX);

    EXPECT_TRUE(PlotAlikeAmongRandomDraws(row.side, {drawX, drawY}, {drawY, drawX}, Set()));
}

const CircleDoubleRoundingRow kCircleDoubleRoundingRows[] = {
    {"LargestInt32", 2147483647, 8700885408325270, 2328997966035840, {243, 52, true}, {102, 193, true}},
    {"LargestInt32Again", 2147483647, 5409024904135824, 7202227988688301, {170, 160, true}, {210, 120, true}},
    {"Side1000003", 1000003, 5202214754407822, 7352999392331557, {166, 163, true}, {213, 116, true}},
    {"Side98765431", 98765431, 7921801259927837, 4286572431770214, {226, 95, true}, {145, 176, true}},
};

INSTANTIATE_TEST_SUITE_P(DoubleRounding, DoubleRoundingOnTheCircle,
                         testing::Combine(testing::ValuesIn(kCircleDoubleRoundingRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<CircleDoubleRoundingRow>);

// The points on the circle that double rounding puts inside, by the outputs' integers: too near
// the circle for them, left to the exact way, and counted as the oracle counts them.
TEST_P(DoubleRoundingOnTheCircle, AreLeftUndecidedByTheOutputsIntegers)
{
    const CircleDoubleRoundingRow& row = TheRow();
    const std::vector<double> xs{std::ldexp(static_cast<double>(row.mX), -53)};
    const std::vector<double> ys{std::ldexp(static_cast<double>(row.mY), -53)};
    EXPECT_EQ(CountByOutputsWith(Set(), OutputsOf(xs), OutputsOf(ys)), std::nullopt);
}

// ---- The count by the outputs' integers, at the bounds of what they decide --------------------

// With a and b the upper 31 bits of a point's outputs, the integers decide the point inside when
// a² + b² < 2^62 - 2^34 and outside when a² + b² >= 2^62 + 2^32, and leave it to the exact way in
// between (simulation/PointPlotAlgorithm.h proves the bounds). Each row is a point just on one side of
// a bound: the largest a that is surely inside, with the 22 bits below a and b all set, which puts
// the point nearest the circle; the smallest a that is surely outside, those bits clear; and the a
// just across each bound, undecided.
enum class Decision { Inside, Outside, Undecided };

struct BoundRow {
    const char* name;
    std::uint64_t b;
    Decision decision;
    bool besideTheBound; // the a just across the bound, undecided
};
void PrintTo(const BoundRow& row, std::ostream* os) { *os << row.name; }

std::uint64_t FloorSqrt(std::uint64_t n)
{
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return root;
}

constexpr std::uint64_t kSurelyInsideBelow = (std::uint64_t{1} << 62) - (std::uint64_t{1} << 34);
constexpr std::uint64_t kSurelyOutsideFrom = (std::uint64_t{1} << 62) + (std::uint64_t{1} << 32);
constexpr std::uint64_t kLowBits = (std::uint64_t{1} << 22) - 1;

// The row's point: its x and y draws' upper 53 bits.
std::pair<std::uint64_t, std::uint64_t> BoundPoint(const BoundRow& row)
{
    const std::uint64_t bSquared = row.b * row.b;
    if (row.decision == Decision::Inside) {
        const std::uint64_t a = FloorSqrt(kSurelyInsideBelow - 1 - bSquared) + (row.besideTheBound ? 1 : 0);
        return {a << 22 | kLowBits, row.b << 22 | kLowBits};
    }
    const std::uint64_t a = FloorSqrt(kSurelyOutsideFrom - 1 - bSquared) + (row.besideTheBound ? 0 : 1);
    return {a << 22, row.b << 22};
}

// 64 random points for a constructed one to stand among, at each place of a step in turn.
class Surroundings {
public:
    explicit Surroundings(std::uint64_t seed) { TRandomStream(seed).DrawPoints(xs_, ys_); }

    // The points with (x, y) in place of the one at `place`.
    std::pair<std::vector<double>, std::vector<double>> With(std::size_t place, double x, double y) const
    {
        std::pair placed{xs_, ys_};
        placed.first[place] = x;
        placed.second[place] = y;
        return placed;
    }

private:
    std::vector<double> xs_ = std::vector<double>(64);
    std::vector<double> ys_ = std::vector<double>(64);
};

using IntegersAtTheirBounds = EachRowOnEachSet<BoundRow>;

TEST_P(IntegersAtTheirBounds, DecideAsTheOracleOrLeaveThePoint)
{
    const BoundRow& row = TheRow();
    const auto [mX, mY] = BoundPoint(row);
    const std::uint64_t a = mX >> 22;
    const std::uint64_t sum = a * a + row.b * row.b;
    // The premise: the point lies where the row says, against the bounds.
    if (row.besideTheBound) {
        ASSERT_GE(sum, kSurelyInsideBelow);
        ASSERT_LT(sum, kSurelyOutsideFrom);
    } else {
        ASSERT_TRUE(row.decision == Decision::Inside ? sum < kSurelyInsideBelow : sum >= kSurelyOutsideFrom);
    }
    const double drawX = std::ldexp(static_cast<double>(mX), -53);
    const double drawY = std::ldexp(static_cast<double>(mY), -53);
    const std::optional<std::int64_t> expected =
        row.besideTheBound ? std::nullopt : std::optional<std::int64_t>(row.decision == Decision::Inside ? 1 : 0);
    // The oracle agrees with every decision, for every side, x and y either way round.
    if (expected) {
        for (const SideRow& side : kSides) {
            EXPECT_EQ(PlotPointExact(drawX, drawY, side.side).Inside, *expected == 1) << side.name;
            EXPECT_EQ(PlotPointExact(drawY, drawX, side.side).Inside, *expected == 1) << side.name;
        }
    }
    // Alone, and at each place of a step among random points, which the integers decide.
    const Surroundings around(0xB0u + static_cast<std::uint64_t>(row.decision));
    EXPECT_EQ(CountByOutputsWith(Set(), OutputsOf(std::vector{drawX}), OutputsOf(std::vector{drawY})), expected);
    for (std::size_t place = 0; place < 16; ++place) {
        const auto [placedXs, placedYs] =
            place % 2 == 0 ? around.With(place, drawX, drawY) : around.With(place, drawY, drawX);
        SquareHits unused;
        const std::int64_t oracle = PlotExactly(placedXs, placedYs, 5, unused);
        EXPECT_EQ(CountByOutputsWith(Set(), OutputsOf(placedXs), OutputsOf(placedYs)),
                  expected ? std::optional(oracle) : std::nullopt)
            << "at point " << place;
    }
}

// b on an axis (or near it, outside: a draw below 1 reaches the outside bound only with b² of
// 2^33 or more), on the diagonal and between.
constexpr std::uint64_t kDiagonal = 1518500249; // floor(2^30.5)
const BoundRow kBoundRows[] = {
    {"InsideOnTheAxis", 0, Decision::Inside, false},
    {"InsideOnTheDiagonal", kDiagonal, Decision::Inside, false},
    {"InsideBetween", 1288490188, Decision::Inside, false},
    {"AcrossTheInsideBoundOnTheAxis", 0, Decision::Inside, true},
    {"AcrossTheInsideBoundOnTheDiagonal", kDiagonal, Decision::Inside, true},
    {"OutsideNearTheAxis", 100000, Decision::Outside, false},
    {"OutsideOnTheDiagonal", kDiagonal, Decision::Outside, false},
    {"OutsideBetween", 1288490188, Decision::Outside, false},
    {"AcrossTheOutsideBoundNearTheAxis", 100000, Decision::Outside, true},
    {"AcrossTheOutsideBoundOnTheDiagonal", kDiagonal, Decision::Outside, true},
};

INSTANTIATE_TEST_SUITE_P(Bounds, IntegersAtTheirBounds,
                         testing::Combine(testing::ValuesIn(kBoundRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<BoundRow>);

// ---- The pixels by the outputs' integers, at the bound of what they decide -------------------

// With a the upper 31 bits of a coordinate's output, P = 400a + 2^31 - 2 holds the pixel in its
// upper 32 bits, and the integers decide it while P's lower 32 bits are at most 2^32 - 404
// (simulation/PointPlotAlgorithm.h proves the bound). Each row is a draw beside the half c + 1/2: the
// largest a below it that is decided, with the 22 bits below a all set, which puts the draw
// nearest the half; the next a, across the bound; the smallest a above the half, decided, those
// bits clear; and a draw exactly on a half.
enum class NearTheHalf { SureBelow, AcrossTheBound, SureAbove, OnTheHalf };

struct PixelBoundRow {
    const char* name;
    std::uint64_t column; // c
    NearTheHalf place;
};
void PrintTo(const PixelBoundRow& row, std::ostream* os) { *os << row.name; }

constexpr std::uint64_t kPixelHalf = (std::uint64_t{1} << 31) - 2;
constexpr std::uint64_t kSurePixelLowHalf = (std::uint64_t{1} << 32) - 404;

// The row's draw's upper 53 bits.
std::uint64_t PixelBoundDraw(const PixelBoundRow& row)
{
    const std::uint64_t half = (row.column + 1) << 32; // P where the value reaches c + 1/2
    switch (row.place) {
    case NearTheHalf::SureBelow:
        return ((half - (std::uint64_t{1} << 32) + kSurePixelLowHalf - kPixelHalf) / 400) << 22 | kLowBits;
    case NearTheHalf::AcrossTheBound:
        return ((half - (std::uint64_t{1} << 32) + kSurePixelLowHalf - kPixelHalf) / 400 + 1) << 22 | kLowBits;
    case NearTheHalf::SureAbove:
        return ((half - kPixelHalf + 399) / 400) << 22;
    case NearTheHalf::OnTheHalf:
        break;
    }
    // 200 × 2^-4 = 12.5: the row's column is 12.
    return std::uint64_t{1} << 49;
}

using PixelsAtTheirBound = EachRowOnEachSet<PixelBoundRow>;

TEST_P(PixelsAtTheirBound, DecideAsTheOracleOrLeaveThePoint)
{
    const PixelBoundRow& row = TheRow();
    const std::uint64_t m = PixelBoundDraw(row);
    const std::uint64_t p = 400 * (m >> 22) + kPixelHalf;
    const bool decided = row.place == NearTheHalf::SureBelow || row.place == NearTheHalf::SureAbove;
    // The premise: the draw lies where the row says, against the half and the bound.
    const std::uint64_t expectedPixel = row.column + (row.place == NearTheHalf::SureAbove ? 1 : 0);
    EXPECT_EQ(p >> 32, expectedPixel);
    EXPECT_EQ((p & 0xFFFFFFFF) <= kSurePixelLowHalf, decided) << "P's lower half " << (p & 0xFFFFFFFF);
    const double draw = std::ldexp(static_cast<double>(m), -53);
    const double other = 0.375;
    // The oracle agrees with every decision, for every side, as the column's draw and the row's.
    if (decided) {
        for (const SideRow& side : kSides) {
            const int column = PlotPointExact(draw, other, side.side).Column - kSquareLeft;
            const int pixelRow = PlotPointExact(other, draw, side.side).Row - kSquareTop;
            EXPECT_EQ(column, static_cast<int>(expectedPixel)) << side.name;
            EXPECT_EQ(pixelRow, static_cast<int>(expectedPixel)) << side.name;
        }
    }
    // Alone, and at each place of a step among random points, which the integers decide.
    const Surroundings around(0xC0u + static_cast<std::uint64_t>(row.place));
    for (const bool asColumn : {true, false}) {
        SCOPED_TRACE(asColumn ? "as the column's" : "as the row's");
        const std::vector<double> drawX{asColumn ? draw : other};
        const std::vector<double> drawY{asColumn ? other : draw};
        SquareHits alone;
        SquareHits aloneExact;
        const std::int64_t aloneInside = PlotExactly(drawX, drawY, 5, aloneExact);
        EXPECT_EQ(PlotByOutputsWith(Set(), OutputsOf(drawX), OutputsOf(drawY), alone),
                  decided ? std::optional(aloneInside) : std::nullopt);
        EXPECT_TRUE(alone.Pixels == (decided ? aloneExact : SquareHits{}).Pixels);
        for (std::size_t place = 0; place < 16; ++place) {
            const auto [placedXs, placedYs] = around.With(place, drawX[0], drawY[0]);
            SquareHits exact;
            const std::int64_t oracle = PlotExactly(placedXs, placedYs, 5, exact);
            SquareHits hits;
            EXPECT_EQ(PlotByOutputsWith(Set(), OutputsOf(placedXs), OutputsOf(placedYs), hits),
                      decided ? std::optional(oracle) : std::nullopt)
                << "at point " << place;
            if (decided) {
                EXPECT_TRUE(hits.Pixels == exact.Pixels) << "at point " << place;
            }
        }
    }
}

// The first and the last of the square's 200 halves, and 12.5, which a draw reaches exactly
// (2^-4): there the draw across the bound has P's lower half at 2^32 - 402, the nearest the
// bound can be, and lies within 2^-45 of the half, where the side decides the pixel.
const PixelBoundRow kPixelBoundRows[] = {
    {"SureBelowTheFirstHalf", 0, NearTheHalf::SureBelow},
    {"AcrossTheBoundBelowTheFirstHalf", 0, NearTheHalf::AcrossTheBound},
    {"SureAboveTheFirstHalf", 0, NearTheHalf::SureAbove},
    {"SureBelowAnExactHalf", 12, NearTheHalf::SureBelow},
    {"AcrossTheBoundBelowAnExactHalf", 12, NearTheHalf::AcrossTheBound},
    {"SureAboveAnExactHalf", 12, NearTheHalf::SureAbove},
    {"SureBelowTheLastHalf", 199, NearTheHalf::SureBelow},
    {"AcrossTheBoundBelowTheLastHalf", 199, NearTheHalf::AcrossTheBound},
    {"SureAboveTheLastHalf", 199, NearTheHalf::SureAbove},
    {"OnTheExactHalf", 12, NearTheHalf::OnTheHalf},
};

INSTANTIATE_TEST_SUITE_P(Bound, PixelsAtTheirBound,
                         testing::Combine(testing::ValuesIn(kPixelBoundRows), testing::ValuesIn(kInstructionSets)),
                         RowAndSetTestName<PixelBoundRow>);

// ---- Whatever the thread's floating-point environment -----------------------------------------

// The constructed double roundings, each row's draws as the column's and as the row's (or as x and
// y of a point on the circle), among random ones.
struct ConstructedRun {
    std::string name;
    std::int32_t side;
    std::vector<double> xs;
    std::vector<double> ys;
};

std::vector<ConstructedRun> ConstructedRuns()
{
    std::vector<ConstructedRun> runs;
    for (const DoubleRoundingRow& row : kDoubleRoundingRows) {
        const double draw = std::ldexp(static_cast<double>(row.m), -row.e);
        auto [xs, ys] = AmongRandomDraws({draw, 0.3}, {0.3, draw});
        runs.push_back({row.name, row.side, std::move(xs), std::move(ys)});
    }
    for (const CircleDoubleRoundingRow& row : kCircleDoubleRoundingRows) {
        const double drawX = std::ldexp(static_cast<double>(row.mX), -53);
        const double drawY = std::ldexp(static_cast<double>(row.mY), -53);
        auto [xs, ys] = AmongRandomDraws({drawX, drawY}, {drawY, drawX});
        runs.push_back({row.name, row.side, std::move(xs), std::move(ys)});
    }
    return runs;
}

// What a run shows: the in-circle text and the square's pixels.
struct RunShown {
    std::u16string inCircle;
    SquareHits square;
};

// The whole run on the draws, spread over the pool whatever its length, with a set's copies of the
// loops.
RunShown RunOnDraws(const ConstructedRun& run, TWorkerPool& pool, TInstructionSet set)
{
    std::vector<double> interleaved;
    for (std::size_t i = 0; i < run.xs.size(); ++i)
        interleaved.insert(interleaved.end(), {run.xs[i], run.ys[i]});
    ReplayedDraws draws(std::move(interleaved));
    TCanvas canvas(320, 220);
    RunShown shown;
    RunMonteCarlo(IntToStr(run.side), IntToStr(static_cast<std::int64_t>(run.xs.size())), canvas, draws,
                  {[&](const std::u16string& text) { shown.inCircle = text; }, [](const std::u16string&) {}},
                  {pool, 0}, set);
    for (int row = 0; row < kSquarePixels; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            shown.square.Pixels[static_cast<std::size_t>(row * kSquarePixels + column)] =
                canvas.GetPixel(kSquareLeft + column, kSquareTop + row) == clRed ? 1 : 0;
    return shown;
}

// A thread may come to a run rounding toward zero, flushing subnormals to zero, with the x87 unit
// at 53-bit precision (as threads that Windows starts do): the program around the run is free to
// leave it so. The constructed double roundings must still plot as the oracle has them in the
// default environment, through every copy of the plotter, and through whole runs on that thread
// alone and spread over workers it started, which take its environment with them.
class HostileEnvironment : public EachInstructionSet {};

TEST_P(HostileEnvironment, DoubleRoundingsPlotAsInTheDefaultEnvironment)
{
    if (!HostileFloatingPoint::kPossible)
        GTEST_SKIP() << "this machine computes in the default floating-point environment alone";
    const std::vector<ConstructedRun> runs = ConstructedRuns();
    std::vector<std::int64_t> expectedInside;
    std::vector<SquareHits> expectedSquares(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        expectedInside.push_back(PlotExactly(runs[i].xs, runs[i].ys, runs[i].side, expectedSquares[i]));

    std::thread hostileThread([&] {
        const HostileFloatingPoint hostile;
        ASSERT_TRUE(HostileFloatingPoint::InForce()) << "the test's premise";
        for (const int threads : {1, 2}) {
            TWorkerPool pool(threads);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                SCOPED_TRACE(runs[i].name + " on " + std::to_string(threads) + " threads");
                EXPECT_TRUE(Comparison(runs[i].side, Set()).Plot(runs[i].xs, runs[i].ys, 1024));
                const RunShown shown = RunOnDraws(runs[i], pool, Set());
                EXPECT_EQ(shown.inCircle, IntToStr(expectedInside[i]));
                EXPECT_TRUE(shown.square.Pixels == expectedSquares[i].Pixels);
            }
        }
        EXPECT_TRUE(HostileFloatingPoint::InForce()) << "the run left the thread's environment changed";
    });
    hostileThread.join();
}

INSTANTIATE_TEST_SUITE_P(Sets, HostileEnvironment, testing::ValuesIn(kInstructionSets), SetTestName);

#if MONTECARLO_WITH_MPFR
// Double roundings on the largest side, wherever they fall: random draws, kept when they double-round
// (about one in two thousand does: the product has up to 84 bits, and round64 must land within
// 2^-12 units in the last place of a 53-bit midpoint).
class DoubleRoundingDraws : public EachInstructionSet {};

TEST_P(DoubleRoundingDraws, RandomDrawsThatDoubleRoundPlotLikeTheOracle)
{
    constexpr std::int32_t kSide = 2147483647;
    TRandomStream random(2024);
    std::vector<double> draws(1 << 16);
    random.Fill(draws);
    std::vector<double> found;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(found), [](double d) { return DoubleRounds(d, kSide); });
    ASSERT_GE(found.size(), 10u);
    EXPECT_TRUE(PlotAlikeAmongRandomDraws(kSide, found, std::vector<double>(found.rbegin(), found.rend()), Set()));
}

INSTANTIATE_TEST_SUITE_P(Sets, DoubleRoundingDraws, testing::ValuesIn(kInstructionSets), SetTestName);

TEST(DoubleRounding, NeverOnAPowerOfTwoOrASmallSide)
{
    // Products by 2^31 or by a side below 2^11 fit 64 bits: rounded once only. A cheap check that
    // the double-rounding detector above tells them apart.
    for (const double draw : {0.1, 0.3, 0.7, 0.999})
        for (const std::int32_t side : {INT32_MIN, 2047, -2047, 5}) {
            EXPECT_FALSE(DoubleRounds(draw, side)) << draw << " × " << side;
        }
}
#endif

// ---- Draws outside [0, 1) ----------------------------------------------------------------------

// A source may hand out anything. A draw outside [0, 1) must stop the plotter and the counter with
// EDrawOutOfRange, naming the draw, before any pixel beyond the table is written: the table sits
// in front of guard bytes as far as any 16-bit offset reaches, and must then hold exactly the
// pixels of the points before the faulty one.
struct BadDrawRow {
    const char* name;
    double draw;
    const char* text; // as the message quotes it
};
void PrintTo(const BadDrawRow& row, std::ostream* os) { *os << row.name; }

const BadDrawRow kBadDraws[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"NegativeNaN", -std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"One", 1.0, "1"},
    {"OneAndAHalf", 1.5, "1.5"},
    {"MinusAQuarter", -0.25, "-0.25"},
    {"SmallestNegative", -std::numeric_limits<double>::denorm_min(), "-5e-324"},
    {"Huge", 1e300, "1e+300"},
    {"Infinity", std::numeric_limits<double>::infinity(), "inf"},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), "-inf"},
};

// Where in a block of 1000 points the faulty draw is: the fast plotter and counter decide groups of
// 32 points, and leave the last 8 to the exact way.
struct BadPlaceRow {
    const char* name;
    std::size_t point;
    bool inY;
};
void PrintTo(const BadPlaceRow& row, std::ostream* os) { *os << row.name; }

const BadPlaceRow kBadPlaces[] = {
    {"XFirstPoint", 0, false},
    {"XAtAGroupsStart", 64, false},
    {"YAtAGroupsStart", 64, true},
    {"XInAGroup", 64 + 17, false},
    {"YInAGroup", 64 + 17, true},
    {"XAtAGroupsEnd", 127, false},
    {"YAtAGroupsEnd", 127, true},
    {"XInTheTail", 995, false},
    {"YInTheTail", 995, true},
};

struct GuardedHits {
    SquareHits hits;
    std::array<std::uint8_t, 1 << 16> guard{};
};

class DrawsOutOfRange : public testing::TestWithParam<std::tuple<BadDrawRow, BadPlaceRow, TInstructionSet>> {
protected:
    void SetUp() override
    {
        if (!ProcessorRuns(std::get<2>(GetParam())))
            GTEST_SKIP() << LeftOut(std::get<2>(GetParam()));
    }
};

TEST_P(DrawsOutOfRange, StopThePlotterAndTheCounterInsideTheTable)
{
    const auto& [bad, place, set] = GetParam();
    constexpr std::size_t kPoints = 1000;
    constexpr std::int32_t kSide = 7;
    TRandomStream random(31);
    std::vector<double> xs(kPoints);
    std::vector<double> ys(kPoints);
    random.DrawPoints(xs, ys);
    (place.inY ? ys : xs)[place.point] = bad.draw;
    SquareHits before;
    PlotExactly(std::span(xs).first(place.point), std::span(ys).first(place.point), kSide, before);
    const std::string message = std::string("The random source gave ") + bad.text + ", a draw outside [0, 1)";

    for (const FastPlotter& plotter : FastPlottersOf(set)) {
        SCOPED_TRACE(plotter.name);
        auto guarded = std::make_unique<GuardedHits>();
        try {
            plotter.plot(xs, ys, kSide, guarded->hits);
            ADD_FAILURE() << "the plotter took the draw";
        } catch (const EDrawOutOfRange& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_EQ(std::count(guarded->guard.begin(), guarded->guard.end(), 0), std::ssize(guarded->guard)) << "written beyond the table";
        EXPECT_TRUE(guarded->hits.Pixels == before.Pixels) << "not the pixels of the points before the draw";
        try {
            plotter.count(xs, ys, kSide);
            ADD_FAILURE() << "the counter took the draw";
        } catch (const EDrawOutOfRange& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DrawsOutOfRange,
                         testing::Combine(testing::ValuesIn(kBadDraws), testing::ValuesIn(kBadPlaces),
                                          testing::ValuesIn(kInstructionSets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    "_" + TestNameOf(std::get<2>(info.param));
                         });

// The edges of the range: 0 and the largest draw below 1 are draws like any other, and so is -0,
// which the fast way leaves to the exact one.
class DrawsAtTheEdges : public EachInstructionSet {};

TEST_P(DrawsAtTheEdges, PlotLikeTheOracle)
{
    const double largest = std::nextafter(1.0, 0.0);
    EXPECT_TRUE(PlotAlikeAmongRandomDraws(7, {0.0, largest, -0.0, 0.5}, {largest, 0.0, 0.5, -0.0}, Set()));
}

INSTANTIATE_TEST_SUITE_P(Sets, DrawsAtTheEdges, testing::ValuesIn(kInstructionSets), SetTestName);

} // namespace
