#pragma once

// The random generator's eight xoshiro256+ lanes held in vector registers and stepped there:
// TRandomStream's own loops store each step's draws, and a loop that uses the draws the moment they
// are made (the run's plotting) steps the lanes of a stream itself, so that they never go through
// memory. Both give the same draws in the same order.

#include "InstructionSet.h"

#include <array>
#include <cstdint>
#include <cstring>

// The lane vectors never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply: everything here is always inlined into the loops that use it, and casts
// between lane types use the builtin, not std::bit_cast, an ordinary function that an unoptimised
// build would call with AVX-512 registers its shared out-of-line copy does not expect.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace random_lanes {

// Eight lanes are one AVX-512 vector (two AVX2 ones, four of AArch64's).
inline constexpr int kLanes = 8;

// The lanes' state: word k of a lane's state is [k][lane], the layout that lets one instruction
// step every lane.
using LaneState = std::array<std::array<std::uint64_t, kLanes>, 4>;

using Lanes = std::uint64_t __attribute__((vector_size(8 * kLanes)));
using SignedLanes = std::int64_t __attribute__((vector_size(8 * kLanes)));
using Draws = double __attribute__((vector_size(8 * kLanes)));

// Whether a loop compiled for `set` converts 64-bit integers to doubles in its vector unit:
// AVX-512 and AArch64 do; AVX2 and SSE2 convert lane by lane, so there the draws are built from
// their bits instead. Elsewhere every lane is converted by itself (armhf, s390x and riscv64 have no
// vector unit the baseline may use). Both ways give the same draws.
constexpr bool ConvertsInt64([[maybe_unused]] TInstructionSet set)
{
#if defined(__x86_64__)
    return set == TInstructionSet::Avx512;
#else
    return true;
#endif
}

// The upper 53 bits of each output scaled by 2^-53: every multiple of 2^-53 in [0, 1) is equally
// likely. Built from its bits, (u >> 12) under the exponent of 1 is the double 1 + m·2^-52 with m
// the upper 52 bits; subtracting 1 leaves m·2^-52 exactly, and subtracting 1 - 2^-53 instead (the
// double just below 1, whose bits are those of 1 less one) adds the 53rd bit's 2^-53. The
// difference is a multiple of 2^-53 below 1, so the subtraction is exact.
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

// A stream's lanes, loaded from its state and saved back when done with.
class XoshiroLanes {
public:
    [[gnu::always_inline]] explicit XoshiroLanes(const LaneState& state)
    {
        std::memcpy(&s0_, state[0].data(), sizeof s0_);
        std::memcpy(&s1_, state[1].data(), sizeof s1_);
        std::memcpy(&s2_, state[2].data(), sizeof s2_);
        std::memcpy(&s3_, state[3].data(), sizeof s3_);
    }

    [[gnu::always_inline]] void Save(LaneState& state) const
    {
        std::memcpy(state[0].data(), &s0_, sizeof s0_);
        std::memcpy(state[1].data(), &s1_, sizeof s1_);
        std::memcpy(state[2].data(), &s2_, sizeof s2_);
        std::memcpy(state[3].data(), &s3_, sizeof s3_);
    }

    // One draw a lane, and every lane a step on: xoshiro256+.
    template <bool kConvertsInt64>
    [[gnu::always_inline]] Draws Next()
    {
        const Draws draws = ToDraws<kConvertsInt64>(s0_ + s3_);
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

#pragma GCC diagnostic pop
