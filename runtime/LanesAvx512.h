#pragma once

// x86-64-v4, AVX-512 (F, BW, CD, DQ, VL): eight 64-bit lanes a register, thirty-two registers
// (Lanes.h).

#include "Lanes.h"

#include <immintrin.h>

namespace {

struct Avx512Lanes : VectorLanes<8, Avx512Lanes> {
    // All eight lanes, in one register a word of their state.
    static constexpr int kPartsAtOnce = 1;

    static Double ToDraws(Unsigned outputs) { return ConvertedToDraws(outputs); }

    // Masked with every lane kept: the plain intrinsic starts from an undefined vector, of which
    // GCC 12 warns.
    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        return __builtin_bit_cast(Unsigned, _mm512_maskz_mul_epu32(static_cast<__mmask8>(0xFF),
                                                                   __builtin_bit_cast(__m512i, a),
                                                                   __builtin_bit_cast(__m512i, b)));
    }

    static bool AllNegative(Signed v) { return _mm512_movepi64_mask(__builtin_bit_cast(__m512i, v)) == 0xFF; }
    static bool AllNegative(SignedHalves v) { return _mm512_movepi32_mask(__builtin_bit_cast(__m512i, v)) == 0xFFFF; }
};

} // namespace
