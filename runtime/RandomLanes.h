#pragma once

// The random generator's eight xoshiro256+ lanes held in vector registers and stepped there, for
// the loops compiled for one instruction set alone (RandomKernels.h, and the plotter's in
// simulation/): TRandomStream::Generate hands each step's draws on the moment they are made, and
// Fill's loop stores them. Both give the same draws in the same order.
//
// Only the files of those loops include this header, each compiled with its set's flags. So that
// the linker never takes one set's copy of a function for another's calls, everything here is
// always inlined (and checked so by kernel_linkage) or has internal linkage.

#include "InstructionSet.h"
#include "Random.h"
#include "RandomKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The lane vectors never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply (the kernels' files are compiled without it: cmake/InstructionSets.cmake):
// everything here is always inlined into the loops that use it, and casts between lane types use
// the builtin, not std::bit_cast, an ordinary function that an unoptimised build would call with
// AVX-512 registers its shared out-of-line copy does not expect.

namespace random_lanes {

inline constexpr int kLanes = TRandomStream::kLanes;

using Lanes = std::uint64_t __attribute__((vector_size(8 * kLanes)));
using SignedLanes = std::int64_t __attribute__((vector_size(8 * kLanes)));
using Draws = TRandomStream::StepDraws;

// Whether a loop compiled for `set` converts 64-bit integers to doubles in its vector unit:
// AVX-512 and AArch64 do; AVX2 and SSE2 convert lane by lane, so there the draws are built from
// their bits instead. Elsewhere every lane is converted by itself (armhf, s390x and riscv64 have no
// vector unit the baseline may use). Both ways give the same draws.
template <TInstructionSet kSet>
inline constexpr bool kConvertsInt64 =
#if defined(__x86_64__)
    kSet == TInstructionSet::Avx512;
#else
    true;
#endif

// The upper 53 bits of each output scaled by 2^-53: every multiple of 2^-53 in [0, 1) is equally
// likely. Built from its bits, (u >> 12) under the exponent of 1 is the double 1 + m·2^-52 with m
// the upper 52 bits; subtracting 1 leaves m·2^-52 exactly, and subtracting 1 - 2^-53 instead (the
// double just below 1, whose bits are those of 1 less one) adds the 53rd bit's 2^-53. The
// difference is a multiple of 2^-53 below 1, so the subtraction is exact.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline Draws ToDraws(Lanes outputs)
{
    if constexpr (kConvertsInt64<kSet>) {
        return __builtin_convertvector(__builtin_bit_cast(SignedLanes, outputs >> 11), Draws) * 0x1.0p-53;
    } else {
        constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
        const Lanes oneToTwo = (outputs >> 12) | kOneBits;
        const Lanes subtrahend = kOneBits - ((outputs >> 11) & 1);
        return __builtin_bit_cast(Draws, oneToTwo) - __builtin_bit_cast(Draws, subtrahend);
    }
}

// A stream's lanes, loaded from its state and saved back when done with.
class XoshiroLanes {
public:
    using State = std::uint64_t[4][kLanes];

    [[gnu::always_inline]] explicit XoshiroLanes(const State& state)
    {
        std::memcpy(&s0_, state[0], sizeof s0_);
        std::memcpy(&s1_, state[1], sizeof s1_);
        std::memcpy(&s2_, state[2], sizeof s2_);
        std::memcpy(&s3_, state[3], sizeof s3_);
    }

    [[gnu::always_inline]] void Save(State& state) const
    {
        std::memcpy(state[0], &s0_, sizeof s0_);
        std::memcpy(state[1], &s1_, sizeof s1_);
        std::memcpy(state[2], &s2_, sizeof s2_);
        std::memcpy(state[3], &s3_, sizeof s3_);
    }

    // One draw a lane, and every lane a step on: xoshiro256+.
    template <TInstructionSet kSet>
    [[gnu::always_inline]] Draws Next()
    {
        const Draws draws = ToDraws<kSet>(s0_ + s3_);
        const Lanes t = s1_ << 17;
        s2_ ^= s0_;
        s3_ ^= s1_;
        s1_ ^= s2_;
        s0_ ^= s3_;
        s2_ ^= t;
        s3_ = (s3_ << 45) | (s3_ >> 19);
        return draws;
    }

private:
    Lanes s0_, s1_, s2_, s3_;
};

} // namespace random_lanes

template <TInstructionSet kSet, std::size_t kSteps, class Sink>
inline void TRandomStream::Generate(std::size_t times, Sink&& sink)
{
    random_lanes::XoshiroLanes lanes(s_);
    for (std::size_t time = 0; time < times; ++time) {
        StepDraws draws[kSteps];
        for (std::size_t step = 0; step < kSteps; ++step)
            draws[step] = lanes.Next<kSet>();
        sink(draws);
    }
    lanes.Save(s_);
}

namespace {

// Stores the draws of `steps` steps at out, eight a step.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline void StoreSteps(TRandomStream& stream, double* out, std::size_t steps)
{
    stream.Generate<kSet, 1>(steps, [&out](const TRandomStream::StepDraws (&draws)[1]) __attribute__((always_inline)) {
        std::memcpy(out, &draws[0], sizeof draws[0]);
        out += TRandomStream::kLanes;
    });
}

// Fill's loop. Never inlined into the plotter's, which calls it for its x draws: there its lanes
// and stores would take registers that the plotting loop after it then lacks.
template <TInstructionSet kSet>
[[gnu::noinline]] void FillDraws(TRandomStream& stream, double* draws, std::size_t count)
{
    const std::size_t wholeSteps = count / TRandomStream::kLanes;
    StoreSteps<kSet>(stream, draws, wholeSteps);
    const std::size_t whole = wholeSteps * TRandomStream::kLanes;
    if (whole < count) {
        // The rest of the last step's draws are dropped: each draw is independent of the others.
        alignas(64) double last[TRandomStream::kLanes];
        StoreSteps<kSet>(stream, last, 1);
        std::memcpy(draws + whole, last, (count - whole) * sizeof(double));
    }
}

// The generator's kernels for kSet, for its file to define its TRandomKernels object with.
template <TInstructionSet kSet>
consteval TRandomKernels RandomKernelsFor()
{
    return {.Fill = FillDraws<kSet>};
}

} // namespace
