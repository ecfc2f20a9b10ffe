// One seed, the same results on every machine: the generator's draws, and from them the plotted
// pixels, the count and the texts of a run, recorded below. Each check runs once for every copy of
// the loops (x86-64: baseline, AVX2, AVX-512; 32-bit ARM: baseline, NEON; elsewhere its one copy),
// skipped where the processor does not run it, and, where the machine has MPFR, the recorded
// pixels and count are worked out again by it from the same draws.

#include "BitCast.h"
#include "EachInstructionSet.h"
#include "Graphics.h"
#include "MonteCarlo.h"
#include "PointPlot.h"
#include "Random.h"
#include "RecordedDraws.h"
#include "SeededGenerator.h"
#include "SysUtils.h"
#include "ThreadCounts.h"
#include "WorkerPool.h"

#if MONTECARLO_WITH_MPFR
#include "MpfrOracle.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 20240601;
// The largest side: products of up to 84 bits, rounded twice on the way to a coordinate.
constexpr std::int32_t kSide = 2147483647;
// Too few points to hit every pixel of the square, so that which pixels are red still tells.
constexpr std::int32_t kPoints = 100'000;

// FNV-1a, 64 bits, over the words given: a fingerprint that stays short in the table.
class Fingerprint {
public:
    void Add(std::uint64_t word)
    {
        for (int byte = 0; byte < 8; ++byte) {
            hash_ = (hash_ ^ ((word >> (8 * byte)) & 0xFF)) * 0x100000001B3u;
        }
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

std::uint64_t FingerprintOf(std::span<const double> draws)
{
    Fingerprint fingerprint;
    for (const double draw : draws)
        fingerprint.Add(BitCast<std::uint64_t>(draw));
    return fingerprint.Value();
}

std::uint64_t FingerprintOf(const SquareHits& hits)
{
    Fingerprint fingerprint;
    for (const std::uint8_t hit : hits.Pixels)
        fingerprint.Add(hit);
    return fingerprint.Value();
}

// The recorded results, from x86-64 and the same on AArch64. The pixels and counts are MPFR's for
// the draws, which the tests below work out again.
// The generator's first draws for the seed, and all 2 × kPoints of them.
constexpr double kFirstDraws[] = {0x1.b5909ad368906p-1, 0x1.3fda4ba1627f4p-2, 0x1.fa7c01e488759p-1};
constexpr std::uint64_t kDrawsFingerprint = 0xE4D057F5C488E570;
// Those draws plotted, the first kPoints as the x draws and the next kPoints as the y draws.
constexpr std::int64_t kInside = 78473;
constexpr std::uint64_t kHitsFingerprint = 0x74B2E592480A5DC4;
// Runs with the generator so seeded, which take their draws chunk by chunk, a block at a time: one
// within the first chunk, whose stream is the one the seed alone gives (the draws above), and one
// over three chunks and a part, whose square is full.
struct GoldenRun {
    const char* name;
    std::int32_t points;
    const char* inCircle;
    const char* estimate;
    std::uint64_t pictureFingerprint;
};
void PrintTo(const GoldenRun& run, std::ostream* os) { *os << run.name; }

constexpr GoldenRun kGoldenRuns[] = {
    {"OneChunk", kPoints, "78567", "3.14268", 0x6011009A12C74BA5},
    {"ThreeChunksAndAPart", 3 * 262'144 + 4321, "621754", "3.14512369855062", 0x87A72F8DC6D204A4},
};

#if MONTECARLO_WITH_MPFR
// The points plotted by MPFR: their pixels marked in `hits`, and how many lie inside.
std::int64_t PlotByMpfr(std::span<const double> xs, std::span<const double> ys, SquareHits& hits)
{
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const PlottedPoint point = mpfr_oracle::PlotPoint(xs[i], ys[i], kSide);
        hits.Pixels.at(static_cast<std::size_t>((point.Row - kSquareTop) * kSquarePixels + point.Column - kSquareLeft)) = 1;
        inside += point.Inside;
    }
    return inside;
}
#endif

// The points' draws: the first kPoints for x, the next kPoints for y.
std::vector<double> GoldenDrawsOf(TInstructionSet set)
{
    TRandomStream generator(kSeed);
    std::vector<double> draws(2 * kPoints);
    generator.FillWith(set, draws);
    return draws;
}

class GoldenDraws : public EachInstructionSet {};

TEST_P(GoldenDraws, AreTheRecordedOnes)
{
    const std::vector<double> draws = GoldenDrawsOf(Set());
    for (std::size_t i = 0; i < std::size(kFirstDraws); ++i)
        EXPECT_EQ(draws[i], kFirstDraws[i]) << "draw " << i << ": " << std::hexfloat << draws[i];
    EXPECT_EQ(FingerprintOf(draws), kDrawsFingerprint);
}

INSTANTIATE_TEST_SUITE_P(Sets, GoldenDraws, testing::ValuesIn(kInstructionSets), SetTestName);

#if MONTECARLO_WITH_MPFR
TEST(Golden, PixelsAndCountByMpfr)
{
    const std::vector<double> draws = GoldenDrawsOf(TInstructionSet::Baseline);
    SquareHits byMpfr;
    EXPECT_EQ(PlotByMpfr(std::span(draws).first(kPoints), std::span(draws).last(kPoints), byMpfr), kInside);
    EXPECT_EQ(FingerprintOf(byMpfr), kHitsFingerprint);
}
#endif

class GoldenPlot : public EachInstructionSet {};

TEST_P(GoldenPlot, GivesTheRecordedPixelsAndCount)
{
    const std::vector<double> draws = GoldenDrawsOf(TInstructionSet::Baseline);
    const std::span xs(draws.data(), kPoints);
    const std::span ys(draws.data() + kPoints, kPoints);
    SquareHits hits;
    EXPECT_EQ(PlotPointsWith(Set(), xs, ys, kSide, hits), kInside);
    EXPECT_EQ(CountInsideWith(Set(), xs, ys, kSide), kInside);
    EXPECT_EQ(FingerprintOf(hits), kHitsFingerprint);
}

INSTANTIATE_TEST_SUITE_P(Sets, GoldenPlot, testing::ValuesIn(kInstructionSets), SetTestName);

// What a run shows: its two texts and the fingerprint of the square's pixels.
struct Shown {
    std::string inCircle;
    std::string estimate;
    std::uint64_t pictureFingerprint = 0;
};

// The run as the window makes it, but spread over the given number of threads whatever its length,
// with the loops' copies for `set`.
Shown RunOn(TRandomSource& random, std::int32_t points, int threads, TInstructionSet set)
{
    TCanvas canvas(320, 220);
    Shown shown;
    TWorkerPool pool(threads);
    RunMonteCarlo(IntToStr(kSide), IntToStr(points), canvas, random,
                  {[&](const std::u16string& text) { shown.inCircle = Utf16ToUtf8(text); },
                   [&](const std::u16string& text) { shown.estimate = Utf16ToUtf8(text); }},
                  {pool, 0}, set);
    SquareHits square;
    for (int row = 0; row < kSquarePixels; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            square.Pixels[static_cast<std::size_t>(row * kSquarePixels + column)] =
                canvas.GetPixel(kSquareLeft + column, kSquareTop + row) == clRed ? 1 : 0;
    shown.pictureFingerprint = FingerprintOf(square);
    return shown;
}

class GoldenWholeRun : public testing::TestWithParam<std::tuple<GoldenRun, int, TInstructionSet>> {
protected:
    void SetUp() override
    {
        if (!ProcessorRuns(Set()))
            GTEST_SKIP() << LeftOut(Set());
    }

    const GoldenRun& Run() const { return std::get<0>(GetParam()); }
    int Threads() const { return std::get<1>(GetParam()); }
    TInstructionSet Set() const { return std::get<2>(GetParam()); }
};

// The run on the generator with the fixed seed, on the given number of threads; the draws it takes
// are kept for MPFR to plot again. A chunk's draws depend on the seed and the chunk alone, the same
// on every number of threads and every set, so MPFR plots them for the run on the first thread
// count and the baseline only.
TEST_P(GoldenWholeRun, GivesTheRecordedResults)
{
    RecordedDraws random(kSeed);
    const Shown shown = RunOn(random, Run().points, Threads(), Set());
    EXPECT_EQ(shown.inCircle, Run().inCircle);
    EXPECT_EQ(shown.estimate, Run().estimate);
    EXPECT_EQ(shown.pictureFingerprint, Run().pictureFingerprint);

    const std::vector<double> xs = random.Xs();
    const std::vector<double> ys = random.Ys();
    ASSERT_EQ(xs.size(), static_cast<std::size_t>(Run().points));
#if MONTECARLO_WITH_MPFR
    if (Threads() != kThreadCounts[0] || Set() != TInstructionSet::Baseline)
        return;
    SquareHits byMpfr;
    const std::int64_t insideByMpfr = PlotByMpfr(xs, ys, byMpfr);
    EXPECT_EQ(std::to_string(insideByMpfr), Run().inCircle) << "by MPFR";
    EXPECT_EQ(mpfr_oracle::EstimateText(mpfr_oracle::PiEstimate(static_cast<std::int32_t>(insideByMpfr), Run().points)),
              Run().estimate) << "by MPFR";
    EXPECT_EQ(FingerprintOf(byMpfr), Run().pictureFingerprint) << "by MPFR";
#endif
}

// The same run on the generator's own streams, as the program makes it.
TEST_P(GoldenWholeRun, GivesTheRecordedResultsFromTheGeneratorsOwnStreams)
{
    SeededGenerator random(kSeed);
    const Shown shown = RunOn(random, Run().points, Threads(), Set());
    EXPECT_EQ(shown.inCircle, Run().inCircle);
    EXPECT_EQ(shown.estimate, Run().estimate);
    EXPECT_EQ(shown.pictureFingerprint, Run().pictureFingerprint);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenWholeRun,
                         testing::Combine(testing::ValuesIn(kGoldenRuns), testing::ValuesIn(kThreadCounts),
                                          testing::ValuesIn(kInstructionSets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "Threads_" +
                                    TestNameOf(std::get<2>(info.param));
                         });

} // namespace
