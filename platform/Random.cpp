#include "Random.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// The lane vectors below never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply: the helpers are always inlined, and casts between lane types use the
// builtin, not std::bit_cast, an ordinary function that an unoptimised build would call with
// AVX-512 registers its shared out-of-line copy does not expect.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using State = std::array<std::array<std::uint64_t, TRandomStream::kLanes>, 4>;
using Lanes = std::uint64_t __attribute__((vector_size(8 * TRandomStream::kLanes)));
using SignedLanes = std::int64_t __attribute__((vector_size(8 * TRandomStream::kLanes)));
using Draws = double __attribute__((vector_size(8 * TRandomStream::kLanes)));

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

// The upper 53 bits of each output scaled by 2^-53: every multiple of 2^-53 in [0, 1) is equally
// likely. AVX-512 converts 64-bit integers directly. Without it that conversion is done lane by
// lane, so the value is built from its bits: (u >> 12) under the exponent of 1 is the double
// 1 + m·2^-52 with m the upper 52 bits; subtracting 1 leaves m·2^-52 exactly, and subtracting
// 1 - 2^-53 instead (the double just below 1, whose bits are those of 1 less one) adds the 53rd
// bit's 2^-53. The difference is a multiple of 2^-53 below 1, so the subtraction is exact.
template <bool kConvertsInt64>
[[gnu::always_inline]] inline Draws ToDraws(Lanes outputs)
{
    if constexpr (kConvertsInt64) {
        return __builtin_convertvector(__builtin_bit_cast(SignedLanes, outputs >> 11), Draws) * 0x1.0p-53;
    } else {
        constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
        const Lanes oneToTwo = (outputs >> 12) | kOneBits;
        const Lanes subtrahend = kOneBits - ((outputs >> 11) & 1);
        return __builtin_bit_cast(Draws, oneToTwo) - __builtin_bit_cast(Draws, subtrahend);
    }
}

// Advances every lane `steps` times, storing one draw a lane per step at out.
template <bool kConvertsInt64>
[[gnu::always_inline]] inline void Generate(State& state, double* out, std::size_t steps)
{
    Lanes s0, s1, s2, s3;
    std::memcpy(&s0, state[0].data(), sizeof s0);
    std::memcpy(&s1, state[1].data(), sizeof s1);
    std::memcpy(&s2, state[2].data(), sizeof s2);
    std::memcpy(&s3, state[3].data(), sizeof s3);
    for (std::size_t step = 0; step < steps; ++step) {
        const Draws draws = ToDraws<kConvertsInt64>(s0 + s3);
        std::memcpy(out + step * TRandomStream::kLanes, &draws, sizeof draws);
        const Lanes t = s1 << 17;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = (s3 << 45) | (s3 >> 19);
    }
    std::memcpy(state[0].data(), &s0, sizeof s0);
    std::memcpy(state[1].data(), &s1, sizeof s1);
    std::memcpy(state[2].data(), &s2, sizeof s2);
    std::memcpy(state[3].data(), &s3, sizeof s3);
}

// One copy of the loop per instruction set.
#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v4")]] void GenerateAvx512(State& state, double* out, std::size_t steps)
{
    Generate<true>(state, out, steps);
}

[[gnu::target("arch=x86-64-v3")]] void GenerateAvx2(State& state, double* out, std::size_t steps)
{
    Generate<false>(state, out, steps);
}

void GenerateBaseline(State& state, double* out, std::size_t steps)
{
    Generate<false>(state, out, steps);
}
#else
// AArch64 converts 64-bit integers in its vector unit, as AVX-512 does; a target that cannot
// converts lane by lane, to the same draws.
void GenerateBaseline(State& state, double* out, std::size_t steps)
{
    Generate<true>(state, out, steps);
}
#endif

using GenerateCopy = void(State&, double*, std::size_t);

GenerateCopy* GenerateFor(TInstructionSet set)
{
#if defined(__x86_64__)
    return CopyFor<GenerateCopy>(set, GenerateAvx512, GenerateAvx2, GenerateBaseline);
#else
    return CopyFor<GenerateCopy>(set, GenerateBaseline);
#endif
}

void FillThrough(GenerateCopy* generate, State& state, std::span<double> draws)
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

void TRandomGenerator::Randomize()
{
    seed_ = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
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
