#pragma once

// x86-64's baseline, SSE2: two 64-bit lanes a register, sixteen registers (Lanes.h).

#include "Lanes.h"

#include <emmintrin.h>

namespace {

struct Sse2Lanes : VectorLanes<2, Sse2Lanes> {
    // Four of the eight lanes: their state takes eight of the registers.
    static constexpr int kPartsAtOnce = 2;

    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        return __builtin_bit_cast(Unsigned,
                                  _mm_mul_epu32(__builtin_bit_cast(__m128i, a), __builtin_bit_cast(__m128i, b)));
    }

    static bool AllNegative(Signed v) { return _mm_movemask_pd(__builtin_bit_cast(__m128d, v)) == 0x3; }
    static bool AllNegative(SignedHalves v) { return _mm_movemask_ps(__builtin_bit_cast(__m128, v)) == 0xF; }

    // SSE2 has no unsigned comparison nor maximum of 32-bit lanes (both came with SSE4.1): the two
    // registers' lower halves, gathered in one, are compared as signed ones with their sign bits
    // flipped, which orders them as the unsigned ones, and the lanes beyond the bound are kept.
    class HalvesAtMost {
    public:
        explicit HalvesAtMost(std::uint32_t bound) : flippedBound_(_mm_set1_epi32(Flipped(bound))) {}

        void Add(Unsigned a, Unsigned b)
        {
            const __m128 lower = _mm_shuffle_ps(__builtin_bit_cast(__m128, a), __builtin_bit_cast(__m128, b),
                                                _MM_SHUFFLE(2, 0, 2, 0));
            const __m128i flipped = _mm_xor_si128(_mm_castps_si128(lower), _mm_set1_epi32(Flipped(0)));
            beyond_ = _mm_or_si128(beyond_, _mm_cmpgt_epi32(flipped, flippedBound_));
        }

        bool Hold() const { return _mm_movemask_epi8(beyond_) == 0; }

    private:
        static std::int32_t Flipped(std::uint32_t half) { return static_cast<std::int32_t>(half ^ 0x80000000u); }

        __m128i flippedBound_;
        __m128i beyond_ = _mm_setzero_si128();
    };
};

} // namespace
