#pragma once

// Advanced SIMD (NEON), two 64-bit lanes a register (Lanes.h): AArch64's baseline, with thirty-two
// registers and doubles in its vector unit, and on 32-bit ARM a set of its own, with sixteen
// registers and no doubles (a register of doubles is two operations of the VFP unit).

#include "Lanes.h"

#include <arm_neon.h>

#include <type_traits>

namespace {

struct NeonLanes : VectorLanes<2, NeonLanes> {
#if defined(__aarch64__)
    // All eight lanes: their state takes sixteen of the registers.
    static constexpr int kPartsAtOnce = 4;

    static Double ToDraws(Unsigned outputs) { return ConvertedToDraws(outputs); }
#else
    // Four of the eight lanes: their state takes eight of the registers.
    static constexpr int kPartsAtOnce = 2;

    // GCC's back end for 32-bit ARM shifts 64-bit lanes as pairs of 32-bit words in the integer
    // registers, a dozen instructions a lane, where Advanced SIMD shifts a register in one.
    template <int kBits>
    static Unsigned ShiftLeft(Unsigned v)
    {
        return __builtin_bit_cast(Unsigned, vshlq_n_u64(__builtin_bit_cast(uint64x2_t, v), kBits));
    }

    template <int kBits, class Vector>
    static Vector ShiftRight(Vector v)
    {
        if constexpr (std::is_signed_v<std::remove_cvref_t<decltype(v[0])>>)
            return __builtin_bit_cast(Vector, vshrq_n_s64(__builtin_bit_cast(int64x2_t, v), kBits));
        else
            return __builtin_bit_cast(Vector, vshrq_n_u64(__builtin_bit_cast(uint64x2_t, v), kBits));
    }

    // The bits shifted out inserted in one instruction.
    template <int kBits>
    static Unsigned RotateLeft(Unsigned v)
    {
        const auto lanes = __builtin_bit_cast(uint64x2_t, v);
        return __builtin_bit_cast(Unsigned, vsriq_n_u64(vshlq_n_u64(lanes, kBits), lanes, 64 - kBits));
    }
#endif

    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        return __builtin_bit_cast(Unsigned, vmull_u32(vmovn_u64(__builtin_bit_cast(uint64x2_t, a)),
                                                      vmovn_u64(__builtin_bit_cast(uint64x2_t, b))));
    }
};

} // namespace
