#include "Random.h"

#include <algorithm>
#include <bit>
#include <chrono>

namespace {

// splitmix64 (Steele, Lea and Flood): spreads one seed over the generator's 256-bit lane states,
// so that nearby seeds still give unrelated, never all-zero, states.
std::uint64_t SplitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

inline void TRandomGenerator::Step(double* out)
{
    auto& [s0, s1, s2, s3] = s_;
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::uint64_t result = s0[lane] + s3[lane];
        const std::uint64_t t = s1[lane] << 17;
        s2[lane] ^= s0[lane];
        s3[lane] ^= s1[lane];
        s1[lane] ^= s2[lane];
        s0[lane] ^= s3[lane];
        s2[lane] ^= t;
        s3[lane] = std::rotl(s3[lane], 45);
        // The upper 53 bits, scaled by 2^-53: every multiple of 2^-53 in [0, 1) is equally likely.
        out[lane] = static_cast<double>(result >> 11) * 0x1.0p-53;
    }
}

void TRandomGenerator::Seed(std::uint64_t seed)
{
    for (int lane = 0; lane < kLanes; ++lane)
        for (auto& word : s_)
            word[lane] = SplitMix64(seed);
}

void TRandomGenerator::Randomize()
{
    Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void TRandomGenerator::Fill(std::span<double> draws)
{
    const std::size_t whole = draws.size() - draws.size() % kLanes;
    for (std::size_t i = 0; i < whole; i += kLanes)
        Step(draws.data() + i);
    if (whole < draws.size()) {
        // The rest of the last step's draws are dropped: each draw is independent of the others.
        std::array<double, kLanes> last;
        Step(last.data());
        std::copy_n(last.begin(), draws.size() - whole, draws.begin() + static_cast<std::ptrdiff_t>(whole));
    }
}

void TRandomGenerator::DrawPoints(std::span<double> xs, std::span<double> ys)
{
    Fill(xs);
    Fill(ys);
}

TRandomGenerator& DefaultRandom()
{
    static TRandomGenerator generator;
    return generator;
}
