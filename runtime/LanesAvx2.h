#pragma once

// x86-64-v3, AVX2: four 64-bit lanes a register, sixteen registers (Lanes.h).

#include "Lanes.h"

#include <immintrin.h>

namespace {

struct Avx2Lanes : VectorLanes<4, Avx2Lanes> {
    // All eight lanes: their state takes eight of the registers.
    static constexpr int kPartsAtOnce = 2;

    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        return __builtin_bit_cast(Unsigned,
                                  _mm256_mul_epu32(__builtin_bit_cast(__m256i, a), __builtin_bit_cast(__m256i, b)));
    }

    static bool AllNegative(Signed v) { return _mm256_movemask_pd(__builtin_bit_cast(__m256d, v)) == 0xF; }
    static bool AllNegative(SignedHalves v) { return _mm256_movemask_ps(__builtin_bit_cast(__m256, v)) == 0xFF; }
};

} // namespace
