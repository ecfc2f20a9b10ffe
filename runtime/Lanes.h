#pragma once

// The vector operations that the hot loops are written over, once, for every instruction set: the
// generator's (RandomLanes.h) and the plotter's (simulation/PointPlotAlgorithm.h). Each set gives
// them with its own instructions in a header of its own, included first by the files that compile
// the loops for that set (cmake/InstructionSets.cmake):
//
//   LanesSse2.h    x86-64's baseline, SSE2       LanesNeon.h   Advanced SIMD: AArch64's baseline,
//   LanesAvx2.h    x86-64-v3, AVX2                             and 32-bit ARM's set
//   LanesAvx512.h  x86-64-v4, AVX-512            LanesWasm.h   WebAssembly's SIMD128
//
// and PortableLanes below, every one of them lane by lane in the compiler's vector extension, for
// the processors on which no vector unit may be assumed (armhf's baseline, s390x, riscv64).
// LanesBaseline.h names the baseline's for the architecture built for.
//
// PROVIDES, each set's lanes being a struct derived from VectorLanes<its width, itself>, which
// gives every operation lane by lane and which the set's struct replaces where it has
// instructions for it:
//   kWidth                       the 64-bit lanes of one of the set's vector registers
//   kPartsAtOnce                 how many registers' worth of lanes a loop steps the generator by
//   Unsigned, Signed, Double     a register of kWidth 64-bit lanes
//   Halves, SignedHalves         the same register as 2 × kWidth 32-bit lanes
//   ShiftLeft<k>, ShiftRight<k>, RotateLeft<k>   each 64-bit lane shifted or rotated by k
//                                (ShiftRight: logical for unsigned lanes, arithmetic for signed)
//   ToDraws(outputs)             each lane's upper 53 bits times 2^-53, as a double, from its bits
//                                or (ConvertedToDraws) by the conversion of a 64-bit integer
//   ProductOfLow32(a, b)         a·b in each lane, for a and b below 2^32
//   UpperHalvesTwice(v)          each 64-bit lane's upper 32 bits, in both of its halves
//   AllNegative(v)               whether the sign bit of every lane is set, of a Signed or a
//                                SignedHalves
//   HalvesAtMost                 whether every lower half of the registers added is at most a
//                                bound; it may test their upper halves too
//
// REQUIRES: GCC's or clang's vector extension, and the set's own compiler flags, which only the
// files of its loops are compiled with. Everything here has internal linkage, so that the linker
// never takes one set's copy of a function for another set's calls; casts between lane types use
// the compiler's builtin rather than std::bit_cast, an ordinary library function with an
// out-of-line copy shared by every object. The lanes never cross a call between objects: the
// kernels take pointers and numbers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Named outside any template: GCC drops a vector size that depends on a template parameter.
using Unsigned2 = std::uint64_t __attribute__((vector_size(16)));
using Unsigned4 = std::uint64_t __attribute__((vector_size(32)));
using Unsigned8 = std::uint64_t __attribute__((vector_size(64)));
using Signed2 = std::int64_t __attribute__((vector_size(16)));
using Signed4 = std::int64_t __attribute__((vector_size(32)));
using Signed8 = std::int64_t __attribute__((vector_size(64)));
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));
using Halves4 = std::uint32_t __attribute__((vector_size(16)));
using Halves8 = std::uint32_t __attribute__((vector_size(32)));
using Halves16 = std::uint32_t __attribute__((vector_size(64)));
using SignedHalves4 = std::int32_t __attribute__((vector_size(16)));
using SignedHalves8 = std::int32_t __attribute__((vector_size(32)));
using SignedHalves16 = std::int32_t __attribute__((vector_size(64)));

template <int kWidth>
struct VectorsOf;
template <>
struct VectorsOf<2> {
    using Unsigned = Unsigned2;
    using Signed = Signed2;
    using Double = Double2;
    using Halves = Halves4;
    using SignedHalves = SignedHalves4;
};
template <>
struct VectorsOf<4> {
    using Unsigned = Unsigned4;
    using Signed = Signed4;
    using Double = Double4;
    using Halves = Halves8;
    using SignedHalves = SignedHalves8;
};
template <>
struct VectorsOf<8> {
    using Unsigned = Unsigned8;
    using Signed = Signed8;
    using Double = Double8;
    using Halves = Halves16;
    using SignedHalves = SignedHalves16;
};

// A register's worth from memory, and to it, at any alignment. Store takes the vector by value: a
// loop whose vectors had their addresses taken would keep them in memory.
template <class Vector>
Vector Load(const void* from)
{
    Vector v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template <class Vector>
void Store(void* to, Vector v)
{
    std::memcpy(to, &v, sizeof v);
}

// Every operation lane by lane, as the compiler's vector extension makes it of the processor's
// instructions; Self is the set's struct, whose shifts the operations here are made of.
template <int kLaneWidth, class Self>
struct VectorLanes {
    static constexpr int kWidth = kLaneWidth;

    using Unsigned = typename VectorsOf<kWidth>::Unsigned;
    using Signed = typename VectorsOf<kWidth>::Signed;
    using Double = typename VectorsOf<kWidth>::Double;
    using Halves = typename VectorsOf<kWidth>::Halves;
    using SignedHalves = typename VectorsOf<kWidth>::SignedHalves;

    template <int kBits>
    static Unsigned ShiftLeft(Unsigned v)
    {
        return v << kBits;
    }

    template <int kBits, class Vector>
    static Vector ShiftRight(Vector v)
    {
        return v >> kBits;
    }

    template <int kBits>
    static Unsigned RotateLeft(Unsigned v)
    {
        return (v << kBits) | (v >> (64 - kBits));
    }

    // Built from its bits: (u >> 12) under the exponent of 1 is the double 1 + m·2^-52, m the upper
    // 52 bits; subtracting 1 leaves m·2^-52 exactly, and subtracting 1 - 2^-53 instead (the double
    // just below 1, whose bits are those of 1 less one) adds the 53rd bit's 2^-53. The difference is
    // a multiple of 2^-53 below 1, so the subtraction is exact.
    static Double ToDraws(Unsigned outputs)
    {
        constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
        const Unsigned oneToTwo = Self::template ShiftRight<12>(outputs) | kOneBits;
        const Unsigned subtrahend = kOneBits - (Self::template ShiftRight<11>(outputs) & 1);
        return __builtin_bit_cast(Double, oneToTwo) - __builtin_bit_cast(Double, subtrahend);
    }

    // The same by converting the upper 53 bits, an integer, to a double, which is exact, and scaling
    // it, for the sets that convert 64-bit integers in their vector unit.
    static Double ConvertedToDraws(Unsigned outputs)
    {
        const auto upper = __builtin_bit_cast(Signed, Self::template ShiftRight<11>(outputs));
        return __builtin_convertvector(upper, Double) * 0x1.0p-53;
    }

    // A 32-bit processor multiplies 32 by 32 bits to 64 in one instruction; a product of whole
    // 64-bit lanes takes three.
    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        Unsigned products;
        for (int lane = 0; lane < kWidth; ++lane)
            products[lane] = std::uint64_t{static_cast<std::uint32_t>(a[lane])} * static_cast<std::uint32_t>(b[lane]);
        return products;
    }

    // A 64-bit lane's upper half is its second 32-bit one where the lowest byte comes first (x86,
    // ARM, WebAssembly, riscv64), its first on s390x.
    static SignedHalves UpperHalvesTwice(Unsigned v)
    {
        constexpr int u = std::endian::native == std::endian::little ? 1 : 0;
        const auto h = __builtin_bit_cast(SignedHalves, v);
        if constexpr (kWidth == 2)
            return __builtin_shufflevector(h, h, u, u, 2 + u, 2 + u);
        else if constexpr (kWidth == 4)
            return __builtin_shufflevector(h, h, u, u, 2 + u, 2 + u, 4 + u, 4 + u, 6 + u, 6 + u);
        else
            return __builtin_shufflevector(h, h, u, u, 2 + u, 2 + u, 4 + u, 4 + u, 6 + u, 6 + u, 8 + u, 8 + u, 10 + u,
                                           10 + u, 12 + u, 12 + u, 14 + u, 14 + u);
    }

    template <class SignedVector>
    static bool AllNegative(SignedVector v)
    {
        auto all = v[0];
        for (std::size_t lane = 1; lane < sizeof v / sizeof v[0]; ++lane)
            all &= v[lane];
        return all < 0;
    }

    // The largest half added, every half of each register: its upper halves too.
    class HalvesAtMost {
    public:
        explicit HalvesAtMost(std::uint32_t bound) : bound_(bound) {}

        void Add(Unsigned a, Unsigned b)
        {
            const auto halvesA = __builtin_bit_cast(Halves, a);
            const auto halvesB = __builtin_bit_cast(Halves, b);
            const Halves larger = halvesA > halvesB ? halvesA : halvesB;
            largest_ = larger > largest_ ? larger : largest_;
        }

        bool Hold() const { return Self::AllNegative(__builtin_bit_cast(SignedHalves, largest_ <= Halves{} + bound_)); }

    private:
        std::uint32_t bound_;
        Halves largest_{};
    };
};

// Two lanes a register, lane by lane: a pair of lanes is two of everything, and half of the eight
// lanes at once keep their state in the registers (two for each word of a pair).
struct PortableLanes : VectorLanes<2, PortableLanes> {
    static constexpr int kPartsAtOnce = 2;
};

} // namespace
