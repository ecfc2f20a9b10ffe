#include "Random.h"
#include "ThreadCounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <thread>
#include <variant>
#include <vector>

namespace {

std::vector<double> Draws(TRandomStream& stream, std::size_t n)
{
    std::vector<double> draws(n);
    stream.Fill(draws);
    return draws;
}

// The first n points' draws of a source's chunk, x draws then y draws.
std::vector<double> ChunkDraws(const TRandomSource& source, std::uint64_t chunk, std::size_t n)
{
    std::vector<double> draws(2 * n);
    std::get<TRandomStream>(source.Chunk(chunk)).DrawPoints(std::span(draws).first(n), std::span(draws).last(n));
    return draws;
}

// Pearson's statistic of counts in equal bins against the uniform distribution.
double ChiSquared(const std::vector<int>& bins, int total)
{
    const double expected = double(total) / double(bins.size());
    double sum = 0;
    for (int count : bins)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

TEST(RandomStream, DrawsAreMultiplesOfTwoToTheMinus53InTheUnitInterval)
{
    TRandomStream generator(42);
    for (double r : Draws(generator, 100'000)) {
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        const double scaled = r * 0x1.0p53;
        ASSERT_EQ(scaled, std::floor(scaled)) << r;
    }
}

TEST(RandomStream, UsesAllFiftyThreeBits)
{
    // Each of the lowest bits of the 53 is set in about half the draws: a generator of 52-bit
    // or float resolution leaves the lowest one always clear.
    TRandomStream generator(7);
    int lowestSet = 0;
    constexpr int kDraws = 100'000;
    for (double r : Draws(generator, kDraws))
        lowestSet += static_cast<std::uint64_t>(r * 0x1.0p53) & 1;
    // Binomial(10^5, 1/2): standard deviation 158; six of them.
    EXPECT_NEAR(lowestSet, kDraws / 2, 6 * 158);
}

TEST(RandomStream, SameSeedSameSequenceOtherSeedOtherSequence)
{
    TRandomStream a(1), b(1), c(2);
    const auto first = Draws(a, 1000);
    EXPECT_EQ(first, Draws(b, 1000));
    EXPECT_NE(first, Draws(c, 1000));
}

TEST(RandomGenerator, RandomizeStartsAFreshSequence)
{
    TRandomGenerator a(1), b(1);
    a.Randomize();
    const auto first = ChunkDraws(a, 0, 8);
    b.Randomize();
    EXPECT_NE(first, ChunkDraws(b, 0, 8));
}

// A chunk's draws depend on the seed and the chunk's index alone: asked again, or from another
// thread, the same; another chunk or another seed, others. Chunk 0 is the seed's own stream.
TEST(RandomGenerator, EachChunkHasAStreamOfItsOwn)
{
    const TRandomGenerator generator(11);
    const auto chunk0 = ChunkDraws(generator, 0, 64);
    const auto chunk1 = ChunkDraws(generator, 1, 64);
    const auto chunk5000 = ChunkDraws(generator, 5000, 64);
    EXPECT_EQ(ChunkDraws(generator, 1, 64), chunk1);
    EXPECT_NE(chunk0, chunk1);
    EXPECT_NE(chunk1, chunk5000);
    EXPECT_NE(ChunkDraws(TRandomGenerator(12), 1, 64), chunk1);
    TRandomStream seedStream(11);
    EXPECT_EQ(Draws(seedStream, 64), std::vector<double>(chunk0.begin(), chunk0.begin() + 64));
    if (!ThreadsStart())
        GTEST_SKIP() << "no thread starts in this build: the chunk from another thread is left out";
    std::vector<double> fromAnotherThread;
    std::thread([&] { fromAnotherThread = ChunkDraws(generator, 5000, 64); }).join();
    EXPECT_EQ(fromAnotherThread, chunk5000);
}

// Chunks seeded close together must not start alike: the first draws of 4096 consecutive chunks
// spread evenly over [0, 1), as independent uniform draws would. Chi-squared over 16 bins with 15
// degrees of freedom: mean 15, standard deviation 5.5; 48 is six deviations above the mean. Chunks
// sharing their start would pile up in a few bins.
TEST(RandomGenerator, ChunksStartIndependently)
{
    const TRandomGenerator generator(2024);
    constexpr int kBins = 16;
    constexpr int kChunks = 4096;
    std::vector<int> bins(kBins);
    for (int chunk = 0; chunk < kChunks; ++chunk)
        ++bins[static_cast<int>(ChunkDraws(generator, static_cast<std::uint64_t>(chunk), 1)[0] * kBins)];
    EXPECT_LT(ChiSquared(bins, kChunks), 48);
}

TEST(RandomStream, PartialFillsContinueTheSequenceWithoutRepeating)
{
    // Lengths that are not a multiple of the lane count must not hand out a draw twice.
    TRandomStream generator(3);
    std::vector<double> all;
    for (std::size_t n : {1, 3, 8, 13, 100}) {
        const auto part = Draws(generator, n);
        all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(RandomStream, UniformOverTheUnitInterval)
{
    // Chi-squared over 64 equal bins with 63 degrees of freedom: mean 63, standard deviation
    // 11.2; 130 is six deviations above the mean.
    TRandomStream generator(2024);
    constexpr int kBins = 64;
    constexpr int kDraws = 1'000'000;
    std::vector<int> bins(kBins);
    for (double r : Draws(generator, kDraws))
        ++bins[static_cast<int>(r * kBins)];
    EXPECT_LT(ChiSquared(bins, kDraws), 130);
}

TEST(RandomStream, DrawPointsFillsBothCoordinates)
{
    TRandomStream generator(5);
    std::vector<double> xs(37, -1.0), ys(37, -1.0);
    generator.DrawPoints(xs, ys);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_GE(xs[i], 0.0);
        EXPECT_GE(ys[i], 0.0);
    }
    EXPECT_NE(xs, ys);
}

} // namespace
