#include "Random.h"

#include "RandomKernels.h"

#include <chrono>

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

// The generator's loop for each instruction set.
constexpr TKernelTable<TRandomKernels> kRandomKernels{
    {TInstructionSet::Baseline, &kBaselineRandomKernels},
#if defined(__x86_64__)
    {TInstructionSet::Avx2, &kAvx2RandomKernels},
    {TInstructionSet::Avx512, &kAvx512RandomKernels},
#elif defined(__arm__)
    {TInstructionSet::Neon, &kNeonRandomKernels},
#endif
};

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
    FillWith(ChosenInstructionSet(), draws);
}

void TRandomStream::FillWith(TInstructionSet set, std::span<double> draws)
{
    kRandomKernels.For(set).Fill(*this, draws.data(), draws.size());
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

TChunkDraws TRandomGenerator::Chunk(std::uint64_t index) const
{
    return TRandomStream(seed_, index);
}

TRandomGenerator& DefaultRandom()
{
    static TRandomGenerator generator;
    return generator;
}
