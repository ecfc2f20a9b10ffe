#pragma once

// The random generator's eight xoshiro256+ lanes held in vector registers and stepped there, for
// the loops compiled for one instruction set alone (RandomKernels.h, and the plotter's in
// simulation/): each step makes the eight lanes' draws, a register's worth at a time, and Fill's
// loop stores them. Every loop gives the same draws in the same order.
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
#include <type_traits>

#if defined(__arm__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

// The lane vectors never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply (the kernels' files are compiled without it: cmake/InstructionSets.cmake):
// everything here is always inlined into the loops that use it, and casts between lane types use
// the builtin, not std::bit_cast, an ordinary function that an unoptimised build would call with
// AVX-512 registers its shared out-of-line copy does not expect.

namespace random_lanes {

inline constexpr int kLanes = TRandomStream::kLanes;

// Vectors of two, four and eight 64-bit lanes (GCC's and clang's vector extension), and the same
// registers as 32-bit lanes, the halves of those. Each is named here, outside any template: GCC 12
// drops a vector size that depends on a template parameter, and holds a vector wider than the
// set's registers in memory, which is why the loops take the lanes a register's worth at a time.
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

// Each 64-bit lane shifted by a constant. GCC's back end for 32-bit ARM shifts a vector of 64-bit
// lanes as pairs of 32-bit words in the integer registers, a dozen instructions a lane, where
// Advanced SIMD shifts the whole register in one: there the shifts are written with its
// intrinsics. Elsewhere the compiler's own vector shifts are the processor's.
template <int kBits, class Vector>
[[gnu::always_inline]] inline Vector ShiftLeft(Vector v)
{
#if defined(__arm__) && defined(__ARM_NEON)
    if constexpr (sizeof v == 16)
        return __builtin_bit_cast(Vector, vshlq_n_u64(__builtin_bit_cast(uint64x2_t, v), kBits));
#endif
    return v << kBits;
}

// Arithmetic for signed lanes, logical for unsigned ones, as C++ shifts them.
template <int kBits, class Vector>
[[gnu::always_inline]] inline Vector ShiftRight(Vector v)
{
#if defined(__arm__) && defined(__ARM_NEON)
    if constexpr (sizeof v == 16 && std::is_signed_v<std::remove_cvref_t<decltype(v[0])>>)
        return __builtin_bit_cast(Vector, vshrq_n_s64(__builtin_bit_cast(int64x2_t, v), kBits));
    else if constexpr (sizeof v == 16)
        return __builtin_bit_cast(Vector, vshrq_n_u64(__builtin_bit_cast(uint64x2_t, v), kBits));
#endif
    return v >> kBits;
}

// Each unsigned lane rotated left; Advanced SIMD inserts the bits shifted out in one instruction.
template <int kBits, class Vector>
[[gnu::always_inline]] inline Vector RotateLeft(Vector v)
{
#if defined(__arm__) && defined(__ARM_NEON)
    if constexpr (sizeof v == 16) {
        const auto lanes = __builtin_bit_cast(uint64x2_t, v);
        return __builtin_bit_cast(Vector, vsriq_n_u64(vshlq_n_u64(lanes, kBits), lanes, 64 - kBits));
    }
#endif
    return (v << kBits) | (v >> (64 - kBits));
}

// How many 64-bit lanes one of the set's vector registers holds: eight in AVX-512's, four in
// AVX2's, two in SSE2's, Advanced SIMD's and SIMD128's. Where the baseline has no vector unit
// (armhf, s390x and riscv64), a pair of lanes is two of everything, lane by lane.
template <TInstructionSet kSet>
inline constexpr int kPartLanes =
#if defined(__x86_64__)
    kSet == TInstructionSet::Avx512 ? 8 : kSet == TInstructionSet::Avx2 ? 4 : 2;
#else
    2;
#endif

// How many registers' worth of lanes a loop steps at a time: all eight lanes where their state
// leaves registers to spare (AVX2's two, AVX-512's one, and AArch64's four of its 32), and half of
// them where it would fill every register the set has (SSE2's and 32-bit Advanced SIMD's sixteen,
// and the scalar processors', two of which hold a lane pair's word).
template <TInstructionSet kSet>
inline constexpr int kPartsAtOnce =
#if defined(__x86_64__)
    kSet == TInstructionSet::Baseline ? 2 : kLanes / kPartLanes<kSet>;
#elif defined(__aarch64__)
    kLanes / kPartLanes<kSet>;
#else
    2;
#endif

template <TInstructionSet kSet>
using UnsignedOf = typename VectorsOf<kPartLanes<kSet>>::Unsigned;
template <TInstructionSet kSet>
using SignedOf = typename VectorsOf<kPartLanes<kSet>>::Signed;
template <TInstructionSet kSet>
using DoubleOf = typename VectorsOf<kPartLanes<kSet>>::Double;
template <TInstructionSet kSet>
using HalvesOf = typename VectorsOf<kPartLanes<kSet>>::Halves;
template <TInstructionSet kSet>
using SignedHalvesOf = typename VectorsOf<kPartLanes<kSet>>::SignedHalves;

// Whether a loop compiled for `set` converts 64-bit integers to doubles in its vector unit:
// AVX-512 and AArch64 do; AVX2 and SSE2 convert lane by lane, and 32-bit ARM, whose Advanced SIMD
// has no doubles, by a library call, so there the draws are built from their bits instead.
// Elsewhere every lane is converted by itself (s390x and riscv64 have no vector unit the baseline
// may use). Both ways give the same draws.
template <TInstructionSet kSet>
inline constexpr bool kConvertsInt64 =
#if defined(__x86_64__)
    kSet == TInstructionSet::Avx512;
#elif defined(__arm__)
    false;
#else
    true;
#endif

// The upper 53 bits of each output scaled by 2^-53: every multiple of 2^-53 in [0, 1) is equally
// likely. Built from its bits, (u >> 12) under the exponent of 1 is the double 1 + m·2^-52 with m
// the upper 52 bits; subtracting 1 leaves m·2^-52 exactly, and subtracting 1 - 2^-53 instead (the
// double just below 1, whose bits are those of 1 less one) adds the 53rd bit's 2^-53. The
// difference is a multiple of 2^-53 below 1, so the subtraction is exact.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline DoubleOf<kSet> ToDraws(UnsignedOf<kSet> outputs)
{
    using Double = DoubleOf<kSet>;
    if constexpr (kConvertsInt64<kSet>) {
        return __builtin_convertvector(__builtin_bit_cast(SignedOf<kSet>, ShiftRight<11>(outputs)), Double) * 0x1.0p-53;
    } else {
        constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
        const UnsignedOf<kSet> oneToTwo = ShiftRight<12>(outputs) | kOneBits;
        const UnsignedOf<kSet> subtrahend = kOneBits - (ShiftRight<11>(outputs) & 1);
        return __builtin_bit_cast(Double, oneToTwo) - __builtin_bit_cast(Double, subtrahend);
    }
}

// A register's worth of a stream's lanes.
template <TInstructionSet kSet>
class XoshiroPart {
public:
    using Unsigned = UnsignedOf<kSet>;
    using State = std::uint64_t[4][kLanes];

    [[gnu::always_inline]] void Load(const State& state, int first)
    {
        std::memcpy(&s0_, state[0] + first, sizeof s0_);
        std::memcpy(&s1_, state[1] + first, sizeof s1_);
        std::memcpy(&s2_, state[2] + first, sizeof s2_);
        std::memcpy(&s3_, state[3] + first, sizeof s3_);
    }

    [[gnu::always_inline]] void Save(State& state, int first) const
    {
        std::memcpy(state[0] + first, &s0_, sizeof s0_);
        std::memcpy(state[1] + first, &s1_, sizeof s1_);
        std::memcpy(state[2] + first, &s2_, sizeof s2_);
        std::memcpy(state[3] + first, &s3_, sizeof s3_);
    }

    // One output a lane, and every lane a step on: xoshiro256+.
    [[gnu::always_inline]] Unsigned Next()
    {
        const Unsigned outputs = s0_ + s3_;
        const Unsigned t = ShiftLeft<17>(s1_);
        s2_ ^= s0_;
        s3_ ^= s1_;
        s1_ ^= s2_;
        s0_ ^= s3_;
        s2_ ^= t;
        s3_ = RotateLeft<45>(s3_);
        return outputs;
    }

private:
    Unsigned s0_, s1_, s2_, s3_;
};

// A stream's lanes, kParts registers' worth from lane `first` on (all eight unless a loop takes
// them in turns), loaded from its state and saved back when done with. Stepped together, so that
// the processor overlaps the parts' steps, each a chain of dependent operations. A step's values
// come as an array, part p holding lanes first + p × kWidth on.
template <TInstructionSet kSet, int kPartsAtOnce = kLanes / kPartLanes<kSet>>
class XoshiroLanes {
public:
    using Unsigned = UnsignedOf<kSet>;
    using Double = DoubleOf<kSet>;
    using State = std::uint64_t[4][kLanes];
    static constexpr int kWidth = kPartLanes<kSet>;
    static constexpr int kParts = kPartsAtOnce;

    [[gnu::always_inline]] XoshiroLanes(const State& state, int first)
    {
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part)
            parts_[part].Load(state, first + part * kWidth);
    }

    [[gnu::always_inline]] void Save(State& state, int first) const
    {
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part)
            parts_[part].Save(state, first + part * kWidth);
    }

    // One output a lane, and every lane a step on.
    [[gnu::always_inline]] void NextOutputs(Unsigned (&outputs)[kParts])
    {
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part)
            outputs[part] = parts_[part].Next();
    }

    // One draw a lane, and every lane a step on.
    [[gnu::always_inline]] void Next(Double (&draws)[kParts])
    {
#pragma GCC unroll 4
        for (int part = 0; part < kParts; ++part)
            draws[part] = ToDraws<kSet>(parts_[part].Next());
    }

private:
    XoshiroPart<kSet> parts_[kParts];
};

} // namespace random_lanes

template <TInstructionSet kSet, int kPartsAtOnce, class LanesLoop>
inline void TRandomStream::WithLanes(LanesLoop&& loop)
{
    constexpr int kLanesAtOnce = kPartsAtOnce * random_lanes::kPartLanes<kSet>;
    for (int first = 0; first < kLanes; first += kLanesAtOnce) {
        random_lanes::XoshiroLanes<kSet, kPartsAtOnce> lanes(s_, first);
        loop(lanes, first);
        lanes.Save(s_, first);
    }
}

namespace {

// Fill's loop.
template <TInstructionSet kSet>
void FillDraws(TRandomStream& stream, double* draws, std::size_t count)
{
    using Lanes = random_lanes::XoshiroLanes<kSet, random_lanes::kPartsAtOnce<kSet>>;
    constexpr int kLanes = TRandomStream::kLanes;
    const std::size_t wholeSteps = count / kLanes;
    const std::size_t rest = count % kLanes;
    stream.WithLanes<kSet, Lanes::kParts>([&](Lanes& lanes, int first) __attribute__((always_inline)) {
        typename Lanes::Double step[Lanes::kParts];
        const auto store = [&step](double* out) __attribute__((always_inline)) {
            // Part by part, from the registers: copied whole, the array would go through memory.
#pragma GCC unroll 4
            for (int part = 0; part < Lanes::kParts; ++part)
                std::memcpy(out + part * Lanes::kWidth, &step[part], sizeof step[part]);
        };
        double* out = draws + first;
        for (std::size_t done = 0; done < wholeSteps; ++done, out += kLanes) {
            lanes.Next(step);
            store(out);
        }
        if (rest > static_cast<std::size_t>(first)) {
            // The rest of the last step's draws are dropped: each draw is independent of the
            // others.
            alignas(64) double last[kLanes];
            lanes.Next(step);
            store(last);
            constexpr std::size_t kTurnLanes = Lanes::kParts * Lanes::kWidth;
            const std::size_t left = rest - static_cast<std::size_t>(first);
            const std::size_t kept = left < kTurnLanes ? left : kTurnLanes;
            std::memcpy(out, last, kept * sizeof(double));
        } else if (rest != 0) {
            lanes.Next(step); // every lane steps for the last step
        }
    });
}

// The generator's kernels for kSet, for its file to define its TRandomKernels object with.
template <TInstructionSet kSet>
consteval TRandomKernels RandomKernelsFor()
{
    return {.Fill = FillDraws<kSet>};
}

} // namespace
