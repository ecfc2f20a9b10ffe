// One seed, the same results on every machine: the generator's draws, and from them the plotted
// pixels, the count and the texts of a run, recorded below. Each check runs through every copy of
// the loops the processor runs (x86-64: baseline, AVX2, AVX-512; AArch64: its one copy), and the
// recorded pixels and count are worked out again by MPFR from the same draws.

#include "Graphics.h"
#include "MonteCarlo.h"
#include "MpfrOracle.h"
#include "PointPlot.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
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
        fingerprint.Add(std::bit_cast<std::uint64_t>(draw));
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
// The run with the generator so seeded, which takes its draws a block at a time.
constexpr const char* kRunInCircle = "78567";
constexpr const char* kRunEstimate = "3.14268";
constexpr std::uint64_t kRunPictureFingerprint = 0x6011009A12C74BA5;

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

// The points' draws: the first kPoints for x, the next kPoints for y.
std::vector<double> GoldenDraws(TInstructionSet set)
{
    TRandomGenerator generator(kSeed);
    std::vector<double> draws(2 * kPoints);
    generator.FillWith(set, draws);
    return draws;
}

TEST(Golden, Draws)
{
    for (const TInstructionSet set : InstructionSets()) {
        if (!ProcessorRuns(set))
            continue;
        const std::vector<double> draws = GoldenDraws(set);
        for (std::size_t i = 0; i < std::size(kFirstDraws); ++i)
            EXPECT_EQ(draws[i], kFirstDraws[i])
                << InstructionSetName(set) << ", draw " << i << ": " << std::hexfloat << draws[i];
        EXPECT_EQ(FingerprintOf(draws), kDrawsFingerprint) << InstructionSetName(set);
    }
}

TEST(Golden, PixelsAndCountOfEveryCopy)
{
    const std::vector<double> draws = GoldenDraws(TInstructionSet::Baseline);
    const std::span xs(draws.data(), kPoints);
    const std::span ys(draws.data() + kPoints, kPoints);

    SquareHits byMpfr;
    EXPECT_EQ(PlotByMpfr(xs, ys, byMpfr), kInside) << "by MPFR";
    EXPECT_EQ(FingerprintOf(byMpfr), kHitsFingerprint) << "by MPFR";

    for (const TInstructionSet set : InstructionSets()) {
        if (!ProcessorRuns(set))
            continue;
        SquareHits hits;
        EXPECT_EQ(PlotPointsWith(set, xs, ys, kSide, hits), kInside) << InstructionSetName(set);
        EXPECT_EQ(CountInsideWith(set, xs, ys, kSide), kInside) << InstructionSetName(set);
        EXPECT_EQ(FingerprintOf(hits), kHitsFingerprint) << InstructionSetName(set);
    }
}

// The run on the generator with the fixed seed, as the window makes it; the draws it takes are
// kept for MPFR to plot again.
class FixedSeed final : public TRandomSource {
public:
    void Randomize() override {}
    void DrawPoints(std::span<double> xs, std::span<double> ys) override
    {
        generator_.DrawPoints(xs, ys);
        xs_.insert(xs_.end(), xs.begin(), xs.end());
        ys_.insert(ys_.end(), ys.begin(), ys.end());
    }

    std::span<const double> Xs() const { return xs_; }
    std::span<const double> Ys() const { return ys_; }

private:
    TRandomGenerator generator_{kSeed};
    std::vector<double> xs_;
    std::vector<double> ys_;
};

TEST(Golden, WholeRun)
{
    FixedSeed random;
    TCanvas canvas(320, 220);
    std::string inCircle;
    std::string estimate;
    RunMonteCarlo(QString::number(kSide), QString::number(kPoints), canvas, random,
                  {[&](const QString& text) { inCircle = text.toStdString(); },
                   [&](const QString& text) { estimate = text.toStdString(); }});
    EXPECT_EQ(inCircle, kRunInCircle);
    EXPECT_EQ(estimate, kRunEstimate);
    SquareHits shown;
    for (int row = 0; row < kSquarePixels; ++row)
        for (int column = 0; column < kSquarePixels; ++column)
            shown.Pixels[static_cast<std::size_t>(row * kSquarePixels + column)] =
                canvas.GetPixel(kSquareLeft + column, kSquareTop + row) == clRed ? 1 : 0;
    EXPECT_EQ(FingerprintOf(shown), kRunPictureFingerprint);

    ASSERT_EQ(random.Xs().size(), static_cast<std::size_t>(kPoints));
    SquareHits byMpfr;
    const std::int64_t insideByMpfr = PlotByMpfr(random.Xs(), random.Ys(), byMpfr);
    EXPECT_EQ(std::to_string(insideByMpfr), kRunInCircle) << "by MPFR";
    EXPECT_EQ(mpfr_oracle::EstimateText(mpfr_oracle::PiEstimate(static_cast<std::int32_t>(insideByMpfr), kPoints)),
              kRunEstimate) << "by MPFR";
    EXPECT_EQ(FingerprintOf(byMpfr), kRunPictureFingerprint) << "by MPFR";
}

} // namespace
