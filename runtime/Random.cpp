#include "Random.h"

#include "RandomLanes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// The lane vectors never cross a call boundary: the loops below are where RandomLanes.h's helpers
// are inlined, so GCC's note on passing them by value does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// splitmix64 (Steele, Lea and Flood): spreads one seed over the generator's 256-bit lane states,
// so that nearby seeds, and a seed's chunks, still give unrelated, never all-zero, states.
constexpr std::uint64_t kSplitMixIncrement = 0x9E3779B97F4A7C15u;

std::uint64_t SplitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += kSplitMixIncrement);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Advances every lane `steps` times, storing one draw a lane per step at out.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline void Generate(TRandomStream::LaneState& state, double* out, std::size_t steps)
{
    random_lanes::XoshiroLanes lanes(state);
    for (std::size_t step = 0; step < steps; ++step) {
        const random_lanes::Draws draws = lanes.Next<random_lanes::ConvertsInt64(kSet)>();
        std::memcpy(out + step * TRandomStream::kLanes, &draws, sizeof draws);
    }
    lanes.Save(state);
}

// One copy of the loop per instruction set.
#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v4")]] void GenerateAvx512(TRandomStream::LaneState& state, double* out, std::size_t steps)
{
    Generate<TInstructionSet::Avx512>(state, out, steps);
}

[[gnu::target("arch=x86-64-v3")]] void GenerateAvx2(TRandomStream::LaneState& state, double* out, std::size_t steps)
{
    Generate<TInstructionSet::Avx2>(state, out, steps);
}
#endif

void GenerateBaseline(TRandomStream::LaneState& state, double* out, std::size_t steps)
{
    Generate<TInstructionSet::Baseline>(state, out, steps);
}

using GenerateCopy = void(TRandomStream::LaneState&, double*, std::size_t);

GenerateCopy* GenerateFor(TInstructionSet set)
{
#if defined(__x86_64__)
    return CopyFor<GenerateCopy>(set, GenerateAvx512, GenerateAvx2, GenerateBaseline);
#else
    return CopyFor<GenerateCopy>(set, GenerateBaseline);
#endif
}

void FillThrough(GenerateCopy* generate, TRandomStream::LaneState& state, std::span<double> draws)
{
    const std::size_t wholeSteps = draws.size() / TRandomStream::kLanes;
    generate(state, draws.data(), wholeSteps);
    const std::size_t whole = wholeSteps * TRandomStream::kLanes;
    if (whole < draws.size()) {
        // The rest of the last step's draws are dropped: each draw is independent of the others.
        alignas(64) std::array<double, TRandomStream::kLanes> last;
        generate(state, last.data(), 1);
        std::copy_n(last.begin(), draws.size() - whole, draws.begin() + static_cast<std::ptrdiff_t>(whole));
    }
}

} // namespace

TRandomStream::TRandomStream(std::uint64_t seed, std::uint64_t chunk)
{
    // splitmix64's state only ever adds its increment, so the state 32 × chunk outputs on is
    // reached at once (modulo 2^64, as the state itself wraps): any thread starts any chunk without
    // the ones before it. xoshiro's own jump would put the chunks 2^128 steps apart, but reaching
    // chunk k takes k jumps, each 256 steps of the generator; seeding each lane from splitmix64 is
    // how the generator's authors seed it anyway.
    std::uint64_t state = seed + chunk * 32 * kSplitMixIncrement;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        for (auto& word : s_)
            word[lane] = SplitMix64(state);
}

void TRandomStream::Fill(std::span<double> draws)
{
    static GenerateCopy* const generate = GenerateFor(BestInstructionSet());
    FillThrough(generate, s_, draws);
}

void TRandomStream::FillWith(TInstructionSet set, std::span<double> draws)
{
    FillThrough(GenerateFor(set), s_, draws);
}

void TRandomStream::DrawPoints(std::span<double> xs, std::span<double> ys)
{
    Fill(xs);
    Fill(ys);
}

std::uint64_t TRandomGenerator::SteadyClock()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void TRandomGenerator::Randomize()
{
    seed_ = clock_();
}

std::unique_ptr<TPointStream> TRandomGenerator::Chunk(std::uint64_t index) const
{
    return std::make_unique<TRandomStream>(seed_, index);
}

TRandomGenerator& DefaultRandom()
{
    static TRandomGenerator generator;
    return generator;
}
