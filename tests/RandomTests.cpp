#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<double> Draws(TRandomGenerator& generator, std::size_t n)
{
    std::vector<double> draws(n);
    generator.Fill(draws);
    return draws;
}

TEST(RandomGenerator, DrawsAreMultiplesOfTwoToTheMinus53InTheUnitInterval)
{
    TRandomGenerator generator(42);
    for (double r : Draws(generator, 100'000)) {
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        const double scaled = r * 0x1.0p53;
        ASSERT_EQ(scaled, std::floor(scaled)) << r;
    }
}

TEST(RandomGenerator, UsesAllFiftyThreeBits)
{
    // Each of the lowest bits of the 53 is set in about half the draws: a generator of 52-bit
    // or float resolution leaves the lowest one always clear.
    TRandomGenerator generator(7);
    int lowestSet = 0;
    constexpr int kDraws = 100'000;
    for (double r : Draws(generator, kDraws))
        lowestSet += static_cast<std::uint64_t>(r * 0x1.0p53) & 1;
    // Binomial(10^5, 1/2): standard deviation 158; six of them.
    EXPECT_NEAR(lowestSet, kDraws / 2, 6 * 158);
}

TEST(RandomGenerator, SameSeedSameSequenceOtherSeedOtherSequence)
{
    TRandomGenerator a(1), b(1), c(2);
    const auto first = Draws(a, 1000);
    EXPECT_EQ(first, Draws(b, 1000));
    EXPECT_NE(first, Draws(c, 1000));
}

TEST(RandomGenerator, RandomizeStartsAFreshSequence)
{
    TRandomGenerator a(1), b(1);
    a.Randomize();
    const auto first = Draws(a, 16);
    b.Randomize();
    EXPECT_NE(first, Draws(b, 16));
}

TEST(RandomGenerator, PartialFillsContinueTheSequenceWithoutRepeating)
{
    // Lengths that are not a multiple of the lane count must not hand out a draw twice.
    TRandomGenerator generator(3);
    std::vector<double> all;
    for (std::size_t n : {1, 3, 8, 13, 100}) {
        const auto part = Draws(generator, n);
        all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(RandomGenerator, UniformOverTheUnitInterval)
{
    // Chi-squared over 64 equal bins with 63 degrees of freedom: mean 63, standard deviation
    // 11.2; 130 is six deviations above the mean.
    TRandomGenerator generator(2024);
    constexpr int kBins = 64;
    constexpr int kDraws = 1'000'000;
    std::vector<int> bins(kBins);
    for (double r : Draws(generator, kDraws))
        ++bins[static_cast<int>(r * kBins)];
    const double expected = double(kDraws) / kBins;
    double chiSquared = 0;
    for (int count : bins)
        chiSquared += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquared, 130);
}

TEST(RandomGenerator, DrawPointsFillsBothCoordinates)
{
    TRandomGenerator generator(5);
    std::vector<double> xs(37, -1.0), ys(37, -1.0);
    generator.DrawPoints(xs, ys);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_GE(xs[i], 0.0);
        EXPECT_GE(ys[i], 0.0);
    }
    EXPECT_NE(xs, ys);
}

} // namespace
