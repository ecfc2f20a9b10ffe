#pragma once

// The plotter's and the counter's hot loops, for the files that compile them for one instruction
// set each (PointPlotKernels.h), which alone include this header. So that the linker never takes
// one set's copy of a function for another's calls, everything here has internal linkage or is
// always inlined, and kernel_linkage checks the objects for it.

#include "InstructionSet.h"
#include "PointPlot.h"
#include "PointPlotKernels.h"
#include "Random.h"
#include "RandomLanes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#ifdef __FAST_MATH__
#error "PlotPoints' exactness argument needs IEEE arithmetic as written: build without -ffast-math"
#endif

// The lane vectors below never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply (the kernels' files are compiled without it: cmake/InstructionSets.cmake):
// the helpers are always inlined, and casts between lane types use the builtin, not std::bit_cast,
// an ordinary function that an unoptimised build would call with AVX-512 registers its shared
// out-of-line copy does not expect.

// PlotPoints and CountInside decide almost every point in double arithmetic, from the draws alone,
// and leave to PlotPointExact the few that lie too close to a pixel half or to the circle for that
// to be safe.
//
// Why the draws alone suffice. Let d be a draw in [0, 1), s the side and P = d·s exactly. The
// stored coordinate x = round53(round64(P)) lies, like round53(P), between the two doubles that
// bracket P (rounding is monotonic, and both doubles lie on the 64-bit grid too), so
// x = P·(1 + η) with |η| <= 2^-52, double rounding or not. (A product below 2^-1022 moves by at
// most 2^-1074 instead, far below everything that follows.) Then:
//
// The pixel. x × 200 has at most 58 significant bits, so extended precision holds it exactly; the
// division and the addition of 50 each round by at most 2^-64 relative, together < 2^-55 below 256.
// So the exact column is 50 + 200·x/s = 50 + 200·d + e with |e| < 200·2^-52 + 2^-55 < 2^-44.3.
// The fast path takes an integer R near 200·d and the offset o, within 2^-46 of 200·d - R, and
// certifies it: o² < (1/2 - 2^-30)² gives |200·d - R| < 1/2 - 2^-30 + 2^-45, so the exact column
// lies within 1/2 - 2^-31 of R + 50 and rounds to it, halves being out of reach. The same holds
// for the row.
//
// The circle. The exact test is S <= s² with S = x² + y² rounded twice to 64 bits:
// |S/s² - (dx² + dy²)| <= 2·((1 + 2^-52)² - 1 + 2^-62) < 2^-49.9. The fast gap g = dx² + (dy² - 1)
// is rounded at most four times, each result below 1 in magnitude and so moved by at most 2^-54:
// g is within 2^-52 of dx² + dy² - 1. So g and S/s² - 1 differ by < 2^-49.5, and g² > 2^-80, that
// is |g| > 2^-40, certifies that they have the same sign: inside exactly when g < 0.
//
// Fused or not. A compiler may fuse any multiplication below with the addition or subtraction
// that uses it, each on its own (GCC does so across statements, clang within one expression, where
// the instruction set has a fused multiply-add: the AVX2 and AVX-512 copies, AArch64), and the
// argument holds for every such choice. R is an integer either way: the shifter's sum rounds to
// one whether or not 200·d was rounded first. The offset is then 200·d rounded minus R, which is
// exact, or 200·d - R rounded once: within 2^-46 of 200·d - R both ways. The gap g is rounded four
// times unfused, fewer fused. The squares o² and g² in the certificates are rounded once or not at
// all, and rounding is monotonic while the bounds are doubles: a rounded o² below its bound means
// the exact one is below it, a rounded g² above its bound the same for g², and a square that
// lands on its bound leaves the point unsure. Each value is computed once, so the pixel marked and
// the sign counted are those that were certified.
//
// Every test is a sign (of o² - K, of 2^-80 - g²): the sign bits of all of them are ANDed,
// and a point is sure when the result is negative. A random point is unsure with probability
// about 2^-28 (a band of 2^-29 per coordinate), so a group of points with an unsure one is simply
// plotted the exact way, as a whole.
//
// Nothing here depends on the side: the draws alone decide every sure point.
//
// Draws outside [0, 1). All of the above takes 0 <= d < 1, which nothing but the source can
// promise; a draw beyond it (negative, 1 or more, infinite or NaN) would send a sure-looking point
// to an offset outside the table. So the range is one more sign in the same AND, for both draws of
// every point: a group with a draw outside it is unsure, and PlotPointExact rejects the draw.
//
// The lanes. The loops take eight points at a time, a step of the generator's lanes or eight
// points stored one after the other, in as many vectors as the set's registers need
// (random_lanes::kPartLanes): part p of a step holds its points p × kWidth on.
namespace {

using random_lanes::DoubleOf;
using random_lanes::HalvesOf;
using random_lanes::kPartLanes;
using random_lanes::SignedHalvesOf;
using random_lanes::SignedOf;
using random_lanes::UnsignedOf;

constexpr int kLanes = TRandomStream::kLanes;

template <TInstructionSet kSet>
constexpr int kParts = kLanes / kPartLanes<kSet>;

// Eight points' draws, part by part.
template <TInstructionSet kSet>
using StepDraws = DoubleOf<kSet>[kParts<kSet>];

// Points decided together: all the fast way, or all exactly. Counting alone does fewer operations
// a point, over which the group's final test is spread, so its groups are larger.
template <bool kPlot>
constexpr std::size_t kGroupSteps = kPlot ? 4 : 8;

// A coordinate is sure while its offset from its rounded value squares below (1/2 - 2^-30)²
// (rounded here: the bound moves by 2^-54), and the point's gap to the circle squares above
// (2^-40)². The bounds the margins must beat are 2^-43 and 2^-49.5 (above).
constexpr double kHalfBand = 0x1.0p-30;
constexpr double kSureOffSquared = (0.5 - kHalfBand) * (0.5 - kHalfBand);
constexpr double kCircleBand = 0x1.0p-40;

// Whether the copy for `set` has an unsigned maximum of 64-bit lanes: AVX-512 has, for DrawRange
// below.
template <TInstructionSet kSet>
inline constexpr bool kUnsignedMax64Of =
#if defined(__x86_64__)
    kSet == TInstructionSet::Avx512;
#else
    false;
#endif

template <class Vector>
[[gnu::always_inline]] inline Vector Load(const void* from)
{
    Vector v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Takes the vector by value: a loop whose vectors had their addresses taken would keep them in
// memory rather than in registers.
template <class Vector>
[[gnu::always_inline]] inline void Store(void* to, Vector v)
{
    std::memcpy(to, &v, sizeof v);
}

// Eight stored draws, part by part.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline void LoadStep(const double* from, StepDraws<kSet>& draws)
{
#pragma GCC unroll 4
    for (int part = 0; part < kParts<kSet>; ++part)
        draws[part] = Load<DoubleOf<kSet>>(from + part * kPartLanes<kSet>);
}

template <TInstructionSet kSet>
[[gnu::always_inline]] inline SignedOf<kSet> Bits(DoubleOf<kSet> v)
{
    return __builtin_bit_cast(SignedOf<kSet>, v);
}

template <class Vector>
[[gnu::always_inline]] inline auto AndOfLanes(Vector v)
{
    auto all = v[0];
    for (std::size_t lane = 1; lane < sizeof v / sizeof v[0]; ++lane)
        all &= v[lane];
    return all;
}

template <class Vector>
[[gnu::always_inline]] inline std::int64_t SumOfLanes(Vector v)
{
    std::int64_t sum = 0;
    for (std::size_t lane = 0; lane < sizeof v / sizeof v[0]; ++lane)
        sum += static_cast<std::int64_t>(v[lane]);
    return sum;
}

// Whether a group's draws all lie in [0, 1). Read as unsigned integers, the bits of the draws in
// range are exactly those below the bits of 1: the non-negative doubles order as their bits, and
// every negative one (-0 too, which the exact way then takes) and every NaN reads larger. For an
// unsigned b, ~b & (b - bits of 1) has its sign bit set exactly when b lies below the bits of 1.
// Where the processor has a vector unsigned maximum (the AVX-512 copy), the largest bits of the
// group are kept, two instructions for eight points; elsewhere a comparison costs several, and
// each draw goes through the sign test, four.
template <TInstructionSet kSet>
class DrawRange {
public:
    using Unsigned = UnsignedOf<kSet>;

    [[gnu::always_inline]] void Add(DoubleOf<kSet> drawsX, DoubleOf<kSet> drawsY)
    {
        const auto x = __builtin_bit_cast(Unsigned, drawsX);
        const auto y = __builtin_bit_cast(Unsigned, drawsY);
        if constexpr (kUnsignedMax64Of<kSet>) {
            const Unsigned larger = x > y ? x : y;
            largest_ = largest_ > larger ? largest_ : larger;
        } else {
            inRange_ &= ~x & (x - kOneBits) & ~y & (y - kOneBits);
        }
    }

    // The sign bit of every lane is set exactly when every draw added lies in [0, 1).
    [[gnu::always_inline]] SignedOf<kSet> Signs() const
    {
        if constexpr (kUnsignedMax64Of<kSet>)
            return __builtin_bit_cast(SignedOf<kSet>, ~largest_ & (largest_ - kOneBits));
        else
            return __builtin_bit_cast(SignedOf<kSet>, inRange_);
    }

private:
    static constexpr std::uint64_t kOneBits = 0x3FF0000000000000;

    Unsigned largest_{};
    Unsigned inRange_ = ~Unsigned{};
};

// For 0 <= v < 2^51, v + 1.5·2^52 lies in [2^52, 2^53), where doubles are the integers: the
// addition itself rounds v to nearest, halves to even, subtracting the shifter again is exact, and
// the low bits of the sum's significand are the rounded v.
constexpr double kShifter = 0x1.8p52;

// A group's fast pass, a step of eight points (or of the lanes a loop takes at a time) after
// another: the points inside and, when plotting, the offsets in the table of the pixels hit.
// The tests are signs rather than comparisons: every margin is negative while its point is sure,
// so the AND of their bits keeps the sign bit exactly while all points are sure.
template <TInstructionSet kSet, bool kPlot, bool kCheckRange>
class FastGroup {
public:
    using Double = DoubleOf<kSet>;
    using Signed = SignedOf<kSet>;

    // The step's draws, kStepParts registers of each; its pixels' offsets go to `offsets`, in the
    // points' order.
    template <int kStepParts>
    [[gnu::always_inline]] void AddStep(const Double (&drawsX)[kStepParts], const Double (&drawsY)[kStepParts],
                                        std::int64_t* offsets)
    {
#pragma GCC unroll 4
        for (int part = 0; part < kStepParts; ++part) {
            const Double dx = drawsX[part];
            const Double dy = drawsY[part];
            if constexpr (kCheckRange)
                range_.Add(dx, dy);
            const Double circleGap = dx * dx + (dy * dy - 1.0);
            const Double circleMargin = kCircleBand * kCircleBand - circleGap * circleGap;
            sure_ &= Bits<kSet>(circleMargin);
            // -1 where the gap is negative: inside.
            inside_ -= random_lanes::ShiftRight<63>(Bits<kSet>(circleGap));
            if constexpr (kPlot) {
                const Double column = dx * double{kSquareSize};
                const Double row = dy * double{kSquareSize};
                const Double columnShifted = column + kShifter;
                const Double rowRounded = (row + kShifter) - kShifter;
                const Double columnOff = column - (columnShifted - kShifter);
                const Double rowOff = row - rowRounded;
                const Double columnMargin = columnOff * columnOff - kSureOffSquared;
                const Double rowMargin = rowOff * rowOff - kSureOffSquared;
                sure_ &= Bits<kSet>(columnMargin) & Bits<kSet>(rowMargin);
                // The pixel's offset in the table, row × 201 + column < 2^16, in the low bits: the
                // sum stays an integer of the shifter's binade, so it is exact.
                Store(offsets + part * kPartLanes<kSet>, Bits<kSet>(rowRounded * double{kSquarePixels} + columnShifted));
            }
        }
    }

    // Whether every point added is sure; then `inside` gains their count, lane by lane.
    [[gnu::always_inline]] bool Decided(Signed& inside) const
    {
        Signed sure = sure_;
        if constexpr (kCheckRange)
            sure &= range_.Signs();
        if (AndOfLanes(sure) >= 0)
            return false;
        inside += inside_;
        return true;
    }

private:
    Signed sure_ = ~Signed{};
    Signed inside_{};
    DrawRange<kSet> range_;
};

template <bool kPlot>
std::int64_t DecideExactly(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                           std::uint8_t* hits)
{
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PlottedPoint point = PlotPointExact(drawsX[i], drawsY[i], side);
        if constexpr (kPlot)
            hits[(point.Row - kSquareTop) * kSquarePixels + point.Column - kSquareLeft] = 1;
        inside += point.Inside;
    }
    return inside;
}

// A sure group's pixels are marked kMarkLag groups after it was decided, from the offsets it
// stored. Read back at once, those offsets would wait for their stores to reach the cache, and
// taken from the registers they cost more instructions than the marking itself; this way the
// marking overlaps the arithmetic of the groups after it.
constexpr std::size_t kMarkLag = 4;

// The groups of a loop, kGroupPoints points each, decided the fast way where they can be and else
// the exact way, and when plotting their pixels marked kMarkLag groups later. The hits pointer is
// used only when plotting.
template <TInstructionSet kSet, bool kPlot, bool kCheckRange, std::size_t kGroupPoints>
class GroupPass {
public:
    using Fast = FastGroup<kSet, kPlot, kCheckRange>;

    GroupPass(std::int32_t side, std::uint8_t* hits) : side_(side), hits_(hits) {}

    // Decides a group: fill(fast, offsets) adds its steps to `fast`, their offsets from `offsets`
    // on; exactDraws(xs, ys) puts its draws in memory, in the order of the offsets, for the exact
    // way, which only a group with an unsure point asks for.
    template <class Fill, class ExactDraws>
    [[gnu::always_inline]] void Decide(Fill&& fill, ExactDraws&& exactDraws)
    {
        Fast fast;
        fill(fast, offsets_[slot_]);
        if (fast.Decided(insideLanes_)) {
            waiting_[slot_] = kPlot;
        } else {
            // The groups before it first, so that the table never lacks an earlier point's pixel.
            MarkWaiting();
            alignas(64) double xs[kGroupPoints];
            alignas(64) double ys[kGroupPoints];
            exactDraws(xs, ys);
            inside_ += DecideExactly<kPlot>(xs, ys, kGroupPoints, side_, hits_);
        }
        // The slot the next group stores its offsets in is marked now, before that group's draws
        // are loaded rather than between their loading and their use: loaded first, they would be
        // held in registers through the marking too.
        slot_ = (slot_ + 1) % kMarkLag;
        if (kPlot && waiting_[slot_]) {
            waiting_[slot_] = false;
            MarkGroup(offsets_[slot_]);
        }
    }

    // Points apart from the groups, the exact way.
    void DecideRest(const double* drawsX, const double* drawsY, std::size_t count)
    {
        MarkWaiting();
        inside_ += DecideExactly<kPlot>(drawsX, drawsY, count, side_, hits_);
    }

    // Marks what still waits; the count.
    std::int64_t Finish()
    {
        MarkWaiting();
        return inside_ + SumOfLanes(insideLanes_);
    }

private:
    [[gnu::always_inline]] void MarkWaiting()
    {
        if constexpr (kPlot)
            for (std::size_t slot = 0; slot < kMarkLag; ++slot)
                if (waiting_[slot]) {
                    waiting_[slot] = false;
                    MarkGroup(offsets_[slot]);
                }
    }

    // Marks a plotted group's pixels, from the low 16 bits of their offsets.
    [[gnu::always_inline]] void MarkGroup(const std::int64_t* offsets)
    {
#pragma GCC unroll 32
        for (std::size_t i = 0; i < kGroupPoints; ++i)
            hits_[static_cast<std::uint16_t>(offsets[i])] = 1;
    }

    std::int32_t side_;
    std::uint8_t* hits_;
    alignas(64) std::int64_t offsets_[kMarkLag][kPlot ? kGroupPoints : 1];
    bool waiting_[kMarkLag] = {};
    std::size_t slot_ = 0;
    SignedOf<kSet> insideLanes_{};
    std::int64_t inside_ = 0;
};

// Points whose x and y draws are both stored, in order, eight a step.
template <TInstructionSet kSet, bool kPlot, bool kCheckRange>
std::int64_t DecideStoredPoints(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                                std::uint8_t* hits)
{
    constexpr std::size_t kGroupPoints = kGroupSteps<kPlot> * kLanes;
    using Pass = GroupPass<kSet, kPlot, kCheckRange, kGroupPoints>;
    Pass pass(side, hits);
    std::size_t done = 0;
    for (; done + kGroupPoints <= count; done += kGroupPoints) {
        const double* const x = drawsX + done;
        const double* const y = drawsY + done;
        pass.Decide(
            [&](typename Pass::Fast& fast, std::int64_t* offsets) __attribute__((always_inline)) {
#pragma GCC unroll 8
                for (std::size_t step = 0; step < kGroupSteps<kPlot>; ++step) {
                    StepDraws<kSet> xs;
                    StepDraws<kSet> ys;
                    LoadStep<kSet>(x + step * kLanes, xs);
                    LoadStep<kSet>(y + step * kLanes, ys);
                    fast.AddStep(xs, ys, offsets + step * kLanes);
                }
            },
            [&](double* xs, double* ys) __attribute__((always_inline)) {
                std::memcpy(xs, x, kGroupPoints * sizeof(double));
                std::memcpy(ys, y, kGroupPoints * sizeof(double));
            });
    }
    pass.DecideRest(drawsX + done, drawsY + done, count - done);
    return pass.Finish();
}

// Points counted alone, nothing marked.
template <TInstructionSet kSet, bool kCheckRange>
std::int64_t CountStoredPoints(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side)
{
    return DecideStoredPoints<kSet, false, kCheckRange>(drawsX, drawsY, count, side, nullptr);
}

// Counting and plotting from the generator's outputs. A draw is d = m·2^-53, m an output's upper
// 53 bits, so where a point lands and whether it lies inside are questions about two integers,
// answered here from the outputs' upper 31 bits, with no double made at all.
//
// The circle. With a = m_x >> 22 and b = m_y >> 22 (an output shifted right by 33), m_x lies in
// [a·2^22, (a + 1)·2^22), so Q = dx² + dy² = (m_x² + m_y²)·2^-106 lies in
// [A·2^-62, (A + 2a + 2b + 2)·2^-62) with A = a² + b² < 2^63, and 2a + 2b + 2 < 2^33. The exact rule
// rounds each coordinate to 64 bits, then 53, each square and their sum to 64, and compares with
// side² (PlotPointExact); above, that puts S/side² within 2^-49.9 of Q, whatever the side. So a
// point is inside when Q < 1 - 2^-49.9, which A < 2^62 - 2^34 makes certain (A + 2^33 + 2^12.1 is
// still below 2^62), and outside when Q > 1 + 2^-49.9, which A >= 2^62 + 2^32 makes certain. Between
// the two lies a band of about 2^-28 of the square's area along the circle: a block with a point
// in it, about one in 250 000 of the run's blocks of 1024, is left to the draws, together with the
// blocks counted in the same call (the rest of a chunk, one in a thousand chunks).
//
// Both bounds are multiples of 2^32, so only A's upper 32 bits decide, and where a step's sums
// fill two registers or more, their upper halves are compared as 32-bit lanes, twice as many at
// a time. Each lane counts its points from either bound on, the points not surely inside and
// those not surely outside; the two counts differ exactly when a point lies in the band.
constexpr std::uint64_t kSureInsideBelow = (std::uint64_t{1} << 62) - (std::uint64_t{1} << 34);
constexpr std::uint64_t kSureOutsideFrom = (std::uint64_t{1} << 62) + (std::uint64_t{1} << 32);

// The pixel. With a as above, t = 200·d·2^31 lies in [200a, 200a + 200). The exact column is 50
// plus 200·d + e rounded to an integer, halves to even, with |e| < 2^-44.3 whatever the side (above),
// so w = (200·d + e)·2^31 + 2^30, the value plus a half in units of 2^-31, lies strictly between
// V = 200a + 2^30 - 1 and V + 202 (2^31·|e| < 1). Where V mod 2^31 <= 2^31 - 202, no multiple of
// 2^31 lies in (V, V + 202): then 200·d + e + 1/2 is no integer, so 200·d + e is no half, and its
// integer part, the column less 50, is V >> 31, whichever way halves go. Doubled, P = 2V =
// 400a + 2^31 - 2 holds that column in its upper 32 bits and 2·(V mod 2^31) in its lower ones: the
// column is sure while the lower half is at most 2^32 - 404. The row is the same from the y output
// (the square's top is 0). A coordinate is unsure with probability 403·2^-32, about 2^-23.3, and a
// block of 1024 points with an unsure one, about one in 5 000, is left to the draws too.
//
// Every output makes a pixel inside the table: a < 2^31 puts P's upper half at 200 at most.
constexpr std::uint64_t kColumnScale = 2 * kSquareSize;
constexpr std::uint64_t kColumnHalf = (std::uint64_t{1} << 31) - 2;
constexpr std::uint32_t kSurePixelLowHalf = 0xFFFFFFFFu - 403;

#if defined(__wasm_simd128__)
// The vector itself, its value hidden from the compiler, which then keeps the operations written
// on it: clang otherwise rewrites some from what it knows of the lanes into forms that V8 builds
// of several times as many instructions.
[[gnu::always_inline]] inline v128_t Opaque(v128_t v)
{
    __asm__("" : "+r"(v));
    return v;
}
#endif

// a·b in each lane, of a and b below 2^32. Compilers multiply 64-bit lanes in full (three
// multiplications a lane on x86, and Advanced SIMD has no 64-bit multiplication at all), where
// one of 32 by 32 bits to 64 suffices: each set's is written out.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline UnsignedOf<kSet> ProductOfLow32(UnsignedOf<kSet> a, UnsignedOf<kSet> b)
{
    using Unsigned = UnsignedOf<kSet>;
#if defined(__x86_64__)
    if constexpr (kSet == TInstructionSet::Avx512) {
        // Masked with every lane kept: the plain intrinsic starts from an undefined vector, of
        // which GCC 12 warns.
        return __builtin_bit_cast(Unsigned, _mm512_maskz_mul_epu32(static_cast<__mmask8>(0xFF),
                                                                   __builtin_bit_cast(__m512i, a),
                                                                   __builtin_bit_cast(__m512i, b)));
    } else if constexpr (kSet == TInstructionSet::Avx2) {
        return __builtin_bit_cast(Unsigned,
                                  _mm256_mul_epu32(__builtin_bit_cast(__m256i, a), __builtin_bit_cast(__m256i, b)));
    } else {
        return __builtin_bit_cast(Unsigned,
                                  _mm_mul_epu32(__builtin_bit_cast(__m128i, a), __builtin_bit_cast(__m128i, b)));
    }
#elif defined(__ARM_NEON)
    return __builtin_bit_cast(Unsigned, vmull_u32(vmovn_u64(__builtin_bit_cast(uint64x2_t, a)),
                                                  vmovn_u64(__builtin_bit_cast(uint64x2_t, b))));
#elif defined(__wasm_simd128__)
    // Opaque: seeing that the lanes' upper halves are zero (they are shifted or constant), clang
    // makes the product a 64-bit multiplication, which V8 builds of three multiplications and five
    // other instructions, where an extended one takes one and two shuffles. The browser's
    // plotting took 13 % less time so.
    const v128_t va = Opaque(__builtin_bit_cast(v128_t, a));
    const v128_t vb = Opaque(__builtin_bit_cast(v128_t, b));
    return __builtin_bit_cast(Unsigned, wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(va, va, 0, 2, 0, 2),
                                                                    wasm_i32x4_shuffle(vb, vb, 0, 2, 0, 2)));
#else
    // No vector unit: lane by lane, where a 32-bit processor multiplies 32 by 32 bits to 64 in one
    // instruction.
    Unsigned products;
    for (std::size_t lane = 0; lane < sizeof products / sizeof products[0]; ++lane)
        products[lane] = std::uint64_t{static_cast<std::uint32_t>(a[lane])} * static_cast<std::uint32_t>(b[lane]);
    return products;
#endif
}

// A = a² + b² in each lane, from the outputs x and y: the sum the circle is tested by.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline UnsignedOf<kSet> SumOfSquares(UnsignedOf<kSet> x, UnsignedOf<kSet> y)
{
    const UnsignedOf<kSet> a = random_lanes::ShiftRight<33>(x);
    const UnsignedOf<kSet> b = random_lanes::ShiftRight<33>(y);
    return ProductOfLow32<kSet>(a, a) + ProductOfLow32<kSet>(b, b);
}

// The upper halves of two registers of sums in one register's 32-bit lanes, a's and b's in turn.
// A 64-bit lane's upper half is its second 32-bit one where the lowest byte comes first (x86, ARM,
// WebAssembly, riscv64), its first on s390x.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline auto UpperHalves(UnsignedOf<kSet> a, UnsignedOf<kSet> b)
{
    using Halves = SignedHalvesOf<kSet>;
    constexpr int u = std::endian::native == std::endian::little ? 1 : 0;
    const auto a32 = __builtin_bit_cast(Halves, a);
    const auto b32 = __builtin_bit_cast(Halves, b);
    if constexpr (kPartLanes<kSet> == 2)
        return __builtin_shufflevector(a32, b32, u, 4 + u, 2 + u, 6 + u);
    else if constexpr (kPartLanes<kSet> == 4)
        return __builtin_shufflevector(a32, b32, u, 8 + u, 2 + u, 10 + u, 4 + u, 12 + u, 6 + u, 14 + u);
    else
        return __builtin_shufflevector(a32, b32, u, 16 + u, 2 + u, 18 + u, 4 + u, 20 + u, 6 + u, 22 + u, 8 + u,
                                       24 + u, 10 + u, 26 + u, 12 + u, 28 + u, 14 + u, 30 + u);
}

// A block's points counted by their outputs, a step of eight at a time: in each lane, the points
// not surely inside and those not surely outside, each as minus the count (a comparison's lanes
// are -1 where it holds).
template <TInstructionSet kSet, int kStepParts = kParts<kSet>>
class CircleCounts {
public:
    using Unsigned = UnsignedOf<kSet>;
    using Step = Unsigned[kStepParts];

    [[gnu::always_inline]] void Add(const Step& x, const Step& y)
    {
        Unsigned sums[kStepParts];
#pragma GCC unroll 4
        for (int part = 0; part < kStepParts; ++part)
            sums[part] = SumOfSquares<kSet>(x[part], y[part]);
        constexpr auto kInsideUpper = static_cast<std::int32_t>(kSureInsideBelow >> 32);
        constexpr auto kOutsideUpper = static_cast<std::int32_t>(kSureOutsideFrom >> 32);
        if constexpr (kLayout == Layout::Pairs) {
#pragma GCC unroll 2
            for (int part = 0; part < kStepParts; part += 2) {
                const auto upper = UpperHalves<kSet>(sums[part], sums[part + 1]);
                notSureInside_ += upper > kInsideUpper - 1;
                notSureOutside_ += upper > kOutsideUpper - 1;
            }
        } else if constexpr (kLayout == Layout::Wide) {
            const auto sum = __builtin_bit_cast(SignedOf<kSet>, sums[0]);
            notSureInside_ += sum > static_cast<std::int64_t>(kSureInsideBelow - 1);
            notSureOutside_ += sum > static_cast<std::int64_t>(kSureOutsideFrom - 1);
        } else {
            Counts bounds;
            for (std::size_t lane = 0; lane < kCountLanes; ++lane)
                bounds[lane] = lane % 2 == 0 ? kInsideUpper - 1 : kOutsideUpper - 1;
            notSureInside_ += UpperHalves<kSet>(sums[0], sums[0]) > bounds;
        }
    }

    // Whether no point lay in the band, so that those not surely outside are inside.
    [[gnu::always_inline]] bool Sure() const
    {
        if constexpr (kLayout == Layout::Doubled) {
            // Read from a copy: lanes of a member read by index would keep it in memory.
            const Counts counts = notSureInside_;
            bool same = true;
            for (std::size_t lane = 0; lane < kCountLanes; lane += 2)
                same &= counts[lane] == counts[lane + 1];
            return same;
        } else {
            return AndOfLanes(~(notSureInside_ ^ notSureOutside_)) == -1;
        }
    }

    // Of the `added` points in the steps added, set beyond or not (SetLanesBeyond): those inside. A
    // count kept here too would cost each step an instruction.
    [[gnu::always_inline]] std::int64_t Inside(std::size_t added) const
    {
        const Counts counts = notSureInside_;
        std::int64_t notSure = 0;
        for (std::size_t lane = 0; lane < kCountLanes; lane += kLayout == Layout::Doubled ? 2 : 1)
            notSure += counts[lane];
        return static_cast<std::int64_t>(added) + notSure;
    }

private:
    // How a step's sums are compared with the bounds. In pairs of registers, their upper halves
    // together as 32-bit lanes. One register a step (AVX-512's, and when plotting AVX2's, SSE2's
    // and 32-bit ARM's) compares its 64-bit lanes where the set can (Wide: AVX2, AVX-512);
    // elsewhere each sum's upper half goes to both halves of its lane, to be compared with both
    // bounds at once (Doubled), the even 32-bit lanes with the inside one and the odd ones with
    // the outside one, which counts in notSureInside_ alone.
    enum class Layout { Pairs, Wide, Doubled };
    static constexpr Layout kLayout = kStepParts % 2 == 0 ? Layout::Pairs
#if defined(__x86_64__)
                                      : kSet != TInstructionSet::Baseline ? Layout::Wide
#endif
                                                                          : Layout::Doubled;
    using Counts = std::conditional_t<kLayout == Layout::Wide, SignedOf<kSet>, SignedHalvesOf<kSet>>;
    static constexpr std::size_t kCountLanes = sizeof(Counts) / sizeof(Counts{}[0]);

    Counts notSureInside_{};
    Counts notSureOutside_{};
};

// Whether the copy for `set` multiplies 32-bit lanes and takes their unsigned maximum in one
// instruction each: every set but SSE2, which has neither (both came with SSE4.1), and whose
// compiler makes six instructions of each. Where it can, a pixel's word holds its offset in the
// table in its upper half, above the column's lower half, which saves two shifts and a
// multiplication, and the pixels' bound keeps the largest lower half; elsewhere the word is the
// offset, and each lower half is compared with the bound.
template <TInstructionSet kSet>
inline constexpr bool kHalvesOpsOf =
#if defined(__x86_64__)
    kSet != TInstructionSet::Baseline;
#else
    true;
#endif

// The offset in a pixel's word.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline std::uint64_t OffsetOf(const std::uint64_t* word)
{
    if constexpr (kHalvesOpsOf<kSet>) {
        // The upper half alone, read where it lies.
        std::uint32_t upper;
        std::memcpy(&upper, reinterpret_cast<const char*>(word) + (std::endian::native == std::endian::little ? 4 : 0),
                    sizeof upper);
        return upper;
    } else {
        return *word;
    }
}

// A block's pixels from their outputs, a step of eight at a time: each point's word, which holds
// its offset in the table of hits, row × 201 + column (OffsetOf), and the largest 32-bit half of
// the doubled columns and rows P, of which only the lower ones can exceed the bound (the upper
// ones are pixels, 200 at most).
template <TInstructionSet kSet, int kStepParts = kParts<kSet>>
class PixelOffsets {
public:
    using Unsigned = UnsignedOf<kSet>;
    using Step = Unsigned[kStepParts];

    // The step's words go to `words`, in the points' order.
    [[gnu::always_inline]] void Add(const Step& x, const Step& y, std::uint64_t* words)
    {
#pragma GCC unroll 4
        for (int part = 0; part < kStepParts; ++part)
            Store(words + part * kPartLanes<kSet>, Words(x[part], y[part]));
    }

    // The words of a register's points.
    [[gnu::always_inline]] Unsigned Words(Unsigned x, Unsigned y)
    {
        constexpr Unsigned kScale = Unsigned{} + kColumnScale;
        constexpr Unsigned kRowPixels = Unsigned{} + kSquarePixels;
        const Unsigned column = ProductOfLow32<kSet>(random_lanes::ShiftRight<33>(x), kScale) + kColumnHalf;
        const Unsigned row = ProductOfLow32<kSet>(random_lanes::ShiftRight<33>(y), kScale) + kColumnHalf;
        Keep(column, row);
        if constexpr (kHalvesOpsOf<kSet>) {
            // row × 201 where the row is, in the upper half, by a 32-bit multiplication that drops
            // the lower half; the column's upper half adds on, nothing carried from below.
            const auto rowPixelsAbove = __builtin_bit_cast(Halves, Unsigned{} + (std::uint64_t{kSquarePixels} << 32));
            const auto rows = __builtin_bit_cast(Halves, row) * rowPixelsAbove;
            return __builtin_bit_cast(Unsigned, rows) + column;
        } else {
            return ProductOfLow32<kSet>(random_lanes::ShiftRight<32>(row), kRowPixels) +
                   random_lanes::ShiftRight<32>(column);
        }
    }

    // Other 32-bit values that are unsure above the pixels' bound, to be tested with them.
    [[gnu::always_inline]] void KeepUnsureAbove(HalvesOf<kSet> halves)
        requires kHalvesOpsOf<kSet>
    {
        largest_ = halves > largest_ ? halves : largest_;
    }

    // Whether every pixel added is sure. On x86, by a byte mask of the lanes, one instruction,
    // rather than the halves folded into one, six.
    [[gnu::always_inline]] bool Sure() const
    {
        if constexpr (kHalvesOpsOf<kSet>) {
#if defined(__x86_64__)
            if constexpr (kSet == TInstructionSet::Avx2) {
                constexpr Halves kBound = Halves{} + kSurePixelLowHalf;
                const auto within = largest_ <= kBound;
                return _mm256_movemask_epi8(__builtin_bit_cast(__m256i, within)) == -1;
            }
#endif
            // Read from a copy: lanes of a member read by index would keep it in memory.
            const Halves halves = largest_;
            std::uint32_t largest = 0;
            for (std::size_t lane = 0; lane < sizeof halves / sizeof halves[0]; ++lane)
                largest = halves[lane] > largest ? halves[lane] : largest;
            return largest <= kSurePixelLowHalf;
        } else {
            // SSE2's alone.
#if defined(__x86_64__)
            return _mm_movemask_epi8(__builtin_bit_cast(__m128i, beyond_)) == 0;
#endif
        }
    }

private:
    using Halves = HalvesOf<kSet>;
    using SignedHalves = SignedHalvesOf<kSet>;

    // Without an unsigned maximum, the lower halves of the columns and the rows, gathered in one
    // register, are compared as signed ones with their sign bits flipped, which orders the
    // unsigned halves as they are. Comparing each register's halves instead, upper ones too, took
    // two instructions more a register, and the plotting 5 % longer.
    [[gnu::always_inline]] void Keep(Unsigned column, Unsigned row)
    {
        if constexpr (kHalvesOpsOf<kSet>) {
            const auto columns = __builtin_bit_cast(Halves, column);
            const auto rows = __builtin_bit_cast(Halves, row);
            const Halves larger = columns > rows ? columns : rows;
            largest_ = larger > largest_ ? larger : largest_;
        } else {
            // SSE2's alone.
#if defined(__x86_64__)
            const __m128i signBit = _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u));
            const __m128i bound = _mm_set1_epi32(static_cast<std::int32_t>(kSurePixelLowHalf ^ 0x80000000u));
            const __m128i lowerHalves = _mm_castps_si128(_mm_shuffle_ps(
                __builtin_bit_cast(__m128, column), __builtin_bit_cast(__m128, row), _MM_SHUFFLE(2, 0, 2, 0)));
            // Written out: ORed into the lanes kept, GCC's comparisons would become blends.
            const __m128i beyond = _mm_cmpgt_epi32(_mm_xor_si128(lowerHalves, signBit), bound);
            beyond_ = __builtin_bit_cast(SignedHalves, _mm_or_si128(__builtin_bit_cast(__m128i, beyond_), beyond));
#endif
        }
    }

    // The largest half so far; where the halves are compared instead, -1 in each lane that had
    // one beyond the bound.
    Halves largest_{};
    SignedHalves beyond_{};
};

// A last step of which only the first `valid` lanes are points: the others' bits are all set,
// which puts them far outside the circle, counted among the points outside, and on sure pixels,
// which are never marked.
template <TInstructionSet kSet, int kStepParts>
[[gnu::always_inline]] inline void SetLanesBeyond(UnsignedOf<kSet> (&x)[kStepParts], UnsignedOf<kSet> (&y)[kStepParts],
                                                  std::size_t valid)
{
    for (int part = 0; part < kStepParts; ++part) {
        UnsignedOf<kSet> beyond;
        for (int lane = 0; lane < kPartLanes<kSet>; ++lane)
            beyond[lane] = static_cast<std::size_t>(part * kPartLanes<kSet> + lane) < valid ? 0 : ~std::uint64_t{0};
        x[part] |= beyond;
        y[part] |= beyond;
    }
}

// Marks the pixels of the words.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline void MarkPixels(const std::uint64_t* words, std::size_t count, std::uint8_t* hits)
{
#pragma GCC unroll 8
    for (std::size_t i = 0; i < count; ++i)
        hits[OffsetOf<kSet>(words + i)] = 1;
}

// Marks kCount pixels, the k-th at offsetAt(k), written out: clang, which builds the browser's
// copy, kept the loop above rolled, and V8 then spent six instructions a point where three do; the
// browser's plotting took 5 % less time so.
template <std::size_t kCount, class OffsetAt>
[[gnu::always_inline]] inline void MarkEachOf(const OffsetAt& offsetAt, std::uint8_t* hits)
{
    [&]<std::size_t... kPoint>(std::index_sequence<kPoint...>) __attribute__((always_inline)) {
        ((hits[offsetAt(kPoint)] = 1), ...);
    }(std::make_index_sequence<kCount>{});
}

// The same as MarkPixels for kCount words, written out.
template <TInstructionSet kSet, std::size_t kCount>
[[gnu::always_inline]] inline void MarkPixelsOf(const std::uint64_t* words, std::uint8_t* hits)
{
    const auto offsetAt = [words](std::size_t word) __attribute__((always_inline)) {
        return OffsetOf<kSet>(words + word);
    };
    MarkEachOf<kCount>(offsetAt, hits);
}

// A plotted group's steps are kPlotGroupSteps; its pixels are marked once it is known to be sure,
// after the group that follows it has been worked out. Marked at the block's end instead, the
// writes would come one after another, each waiting for its line of the table (40 KB, more than
// some processors' first-level cache); this way they overlap the next group's arithmetic. The
// first group with a pixel unsure ends the block, which its draws then decide: the groups before
// it need no flag of their own, which saved 2 to 7 % of the instructions a point plotted on every
// set (4 % with AVX2, 7 % with 32-bit ARM's Advanced SIMD).
constexpr std::size_t kPlotGroupSteps = 4;

// Whether a loop marks the group before the one it has just worked out, then tests that one's
// pixels, rather than the other way round. In the browser's copy marking first took 6 % less time
// under Node; in the AVX2 copy testing first took 4 % less.
inline constexpr bool kMarkBeforeTesting =
#if defined(__wasm__)
    true;
#else
    false;
#endif

// How many registers' worth of lanes a loop deciding from outputs steps at a time. Plotting holds
// more values at once than counting: the sets of sixteen registers (AVX2, SSE2, 32-bit ARM's) plot
// a register at a time, and AArch64, with thirty-two, two. With as many as the generator steps,
// the parts' state would leave too few registers for the plotting, whose values would then go to
// memory and back: SSE2's plotting took 5 % longer so, 32-bit ARM's took 31 instructions a point
// rather than 29 with Advanced SIMD and 227 rather than 219 without, and AArch64's kept its
// pixels' bound in memory. Counting, and the other sets, take as many as the generator steps: the
// browser's SIMD128 plotted four times slower a register at a time.
template <TInstructionSet kSet, bool kPlot>
inline constexpr int kDecidePartsAtOnce =
#if defined(__x86_64__)
    kPlot && kSet != TInstructionSet::Avx512 ? 1 :
#elif defined(__aarch64__)
    kPlot ? 2 :
#elif defined(__arm__)
    kPlot ? 1 :
#endif
                                             random_lanes::kPartsAtOnce<kSet>;

template <TInstructionSet kSet, bool kPlot>
using GeneratedCounts = CircleCounts<kSet, kDecidePartsAtOnce<kSet, kPlot>>;

// A block of the program's generator added to the counts, and when plotting its pixels marked;
// or, when plotting, pixelsSure cleared, at the first group with a pixel unsure, where the block
// ends with the lanes part way through it. Its x outputs are stored at outputsX, as Fill
// stores the draws made of them (those of a last step that is not whole apart), then its y outputs
// taken with them straight from the lanes. Plotting writes each point's pixel word over its x
// output, and marks a group's pixels when they are all sure. Returns the lanes added: every lane of
// every step, those set beyond in a last one too (as if whole, for a block ended early).
template <TInstructionSet kSet, bool kPlot>
[[gnu::always_inline]] inline std::size_t DecideGeneratedBlock(TRandomStream& stream, std::uint64_t* outputsX,
                                                               std::size_t count, std::uint8_t* hits,
                                                               GeneratedCounts<kSet, kPlot>& counts, bool& pixelsSure)
{
    using Unsigned = UnsignedOf<kSet>;
    constexpr int kWidth = kPartLanes<kSet>;
    const std::size_t wholeSteps = count / kLanes;
    const std::size_t rest = count % kLanes;
    alignas(64) std::uint64_t lastX[kLanes] = {};
    // The x outputs of a turn of the lanes: in the same turns as the y outputs, unless the loop
    // below takes fewer lanes at a time than the generator steps best; then in turns of their own,
    // which cost the lanes' state a trip to memory and back.
    const auto storeX = [&](auto& lanes, int first) __attribute__((always_inline)) {
        constexpr int kParts = std::remove_reference_t<decltype(lanes)>::kParts;
        Unsigned step[kParts];
        const auto store = [&](std::uint64_t* to) __attribute__((always_inline)) {
#pragma GCC unroll 4
            for (int part = 0; part < kParts; ++part)
                Store(to + part * kWidth, step[part]);
        };
        for (std::size_t done = 0; done < wholeSteps; ++done) {
            lanes.NextOutputs(step);
            store(outputsX + first + done * kLanes);
        }
        if (rest != 0) {
            lanes.NextOutputs(step);
            store(lastX + first);
        }
    };
    constexpr int kStoreParts = random_lanes::kPartsAtOnce<kSet>;
    constexpr int kAtOnce = kDecidePartsAtOnce<kSet, kPlot>;
    if constexpr (kAtOnce != kStoreParts) {
        using StoreLanes = random_lanes::XoshiroLanes<kSet, kStoreParts>;
        stream.WithLanes<kSet, kStoreParts>(
            [&](StoreLanes& lanes, int first) __attribute__((always_inline)) { storeX(lanes, first); });
    }

    using Lanes = random_lanes::XoshiroLanes<kSet, kAtOnce>;
    PixelOffsets<kSet, kAtOnce> pixels; // a group's, when plotting
    alignas(64) std::uint64_t lastWords[kLanes];
    stream.WithLanes<kSet, kAtOnce>([&](Lanes& lanes, int first) __attribute__((always_inline)) {
        if constexpr (kAtOnce == kStoreParts)
            storeX(lanes, first);
        Unsigned step[kAtOnce];
        Unsigned x[kAtOnce];
        std::uint64_t* const outputs = outputsX + first;
        // The step whose x outputs lie at `words`; when plotting, its pixels' words go over them.
        const auto decide = [&](std::uint64_t* words) __attribute__((always_inline)) {
            lanes.NextOutputs(step);
#pragma GCC unroll 4
            for (int part = 0; part < kAtOnce; ++part)
                x[part] = Load<Unsigned>(words + part * kWidth);
            counts.Add(x, step);
            if constexpr (kPlot)
                pixels.Add(x, step, words);
        };
        if constexpr (kPlot) {
            // Whole groups, then the steps left as a group of their own. A whole group's marking is
            // unrolled in full, one load and one store a point: as a loop, its counting and its
            // jumps would cost a third as many instructions again. Its steps stay a loop: unrolled,
            // their values would outnumber the registers.
            // A group's steps from its words on, as one pointer for the loads, the stores and the
            // loop's end.
            const auto decideGroup = [&](std::uint64_t* words, std::size_t steps) __attribute__((always_inline)) {
                std::uint64_t* const end = words + steps * kLanes;
#pragma GCC unroll 1
                for (; words != end; words += kLanes)
                    decide(words);
            };
            const auto mark = [&](const std::uint64_t* words, std::size_t steps) __attribute__((always_inline)) {
                for (std::size_t done = 0; done < steps; ++done)
                    MarkPixels<kSet>(words + done * kLanes, kAtOnce * kWidth, hits);
            };
            // A whole group's, written out.
            const auto markGroup = [&](const std::uint64_t* words) __attribute__((always_inline)) {
                [&]<std::size_t... kStep>(std::index_sequence<kStep...>) __attribute__((always_inline)) {
                    (MarkPixelsOf<kSet, kAtOnce * kWidth>(words + kStep * kLanes, hits), ...);
                }(std::make_index_sequence<kPlotGroupSteps>{});
            };
            if (!pixelsSure)
                return; // the lanes before these ended the block
            // The pixels of all the groups so far, which are sure while no group has an unsure one;
            // the first that has ends the block.
            pixels = {};
            const auto endsTheBlock = [&]() __attribute__((always_inline)) {
                pixelsSure = pixels.Sure();
                return !pixelsSure;
            };
            constexpr std::size_t kGroupWords = kPlotGroupSteps * kLanes;
            std::uint64_t* const wholeEnd = outputs + wholeSteps / kPlotGroupSteps * kGroupWords;
            const auto markTheOneBefore = [&](std::uint64_t* group) __attribute__((always_inline)) {
                if (group != outputs)
                    markGroup(group - kGroupWords);
            };
            for (std::uint64_t* group = outputs; group != wholeEnd; group += kGroupWords) {
                decideGroup(group, kPlotGroupSteps);
                if constexpr (kMarkBeforeTesting)
                    markTheOneBefore(group);
                if (endsTheBlock())
                    return;
                if constexpr (!kMarkBeforeTesting)
                    markTheOneBefore(group);
            }
            if (wholeEnd != outputs)
                markGroup(wholeEnd - kGroupWords);
            if (const std::size_t lastSteps = wholeSteps % kPlotGroupSteps) {
                decideGroup(wholeEnd, lastSteps);
                if (endsTheBlock())
                    return;
                mark(wholeEnd, lastSteps);
            }
        } else {
            // Counted by index: as one pointer, GCC's scalar copy for 32-bit ARM took 157
            // instructions a point rather than 139.
            for (std::size_t done = 0; done < wholeSteps; ++done)
                decide(outputs + done * kLanes);
        }
        if (rest != 0) {
            lanes.NextOutputs(step);
            for (int part = 0; part < kAtOnce; ++part)
                x[part] = Load<Unsigned>(lastX + first + part * kWidth);
            const auto firstLane = static_cast<std::size_t>(first);
            SetLanesBeyond<kSet>(x, step, rest > firstLane ? rest - firstLane : 0);
            counts.Add(x, step);
            if constexpr (kPlot) {
                pixels = {};
                pixels.Add(x, step, lastWords + first);
                pixelsSure &= pixels.Sure();
            }
        }
    });
    // The last step's words are all there only where no part of the lanes ended the block.
    if constexpr (kPlot)
        if (pixelsSure)
            MarkPixels<kSet>(lastWords, rest, hits);
    return (wholeSteps + (rest != 0 ? 1 : 0)) * kLanes;
}

#if defined(__x86_64__)
// AVX2's plotting of a block of whole groups (every block of a run but perhaps a chunk's last), in
// half the memory of the loop above, the circle tested two steps at a time. A run of 262 144
// points took 3 % less time so.
//
// The memory. A block's x outputs (8 KB) and the table of hits (40 KB) do not both fit a
// first-level cache of 32 KB, and the table's stores, one a point anywhere in it, miss the more,
// the more room the outputs take. Only an output's upper 32 bits count (a = x >> 33): the x pass
// stores those alone, 4 KB, each part's lanes in a row of their own, two steps s and t in a
// register's worth as [s0 s1 t0 t1 | s2 s3 t2 t3], from which one vpshufd, reading memory, puts
// either step's halves back in the upper halves of 64-bit lanes. Each pair of steps then writes
// its pixels' offsets, packed to 32 bits the same way, over the halves it has read. On whole
// 64-bit outputs, the same loop took as long as the one above: the misses, not the instructions,
// held it.
//
// The circle. With U the upper half of A, A's bounds make a point surely inside where
// U <= 2^30 - 5 and surely outside where U >= 2^30 + 1, the 5 values between being the band. Two
// steps' U packed in one register, less 2^30 + 1, give V: below 2^31 for the points surely
// outside, at least 2^32 - 2^30 - 1 for the others, so that V's sign bits mark the points inside
// once none lies in the band; and at least 2^32 - 5 in the band, above the pixels' bound, with
// whose lower halves V is kept. That leaves the block to the draws also for the 398 values of U
// below the band, a point in 2^21.7. The loop above counts in 64-bit lanes, four instructions a
// register; this takes four for two registers, and a popcnt and an addition.
template <TInstructionSet kSet>
std::int64_t PlotWholeGroupsByHalves(TRandomStream& stream, std::uint64_t* outputsX, std::size_t count,
                                     std::uint8_t* hits)
{
    static_assert(kSet == TInstructionSet::Avx2);
    using Unsigned = UnsignedOf<kSet>;
    using Halves = HalvesOf<kSet>;
    constexpr std::size_t kGroupHalves = kPlotGroupSteps * kPartLanes<kSet>;
    const std::size_t rowHalves = count / kParts<kSet>;
    auto* const halves = reinterpret_cast<std::uint32_t*>(outputsX);
    // Two steps' upper halves in one register, in the order above.
    const auto pack = [](Unsigned s, Unsigned t) __attribute__((always_inline)) {
        const __m256 upper = _mm256_shuffle_ps(__builtin_bit_cast(__m256, s), __builtin_bit_cast(__m256, t),
                                               _MM_SHUFFLE(3, 1, 3, 1));
        return __builtin_bit_cast(Halves, upper);
    };
    using StoreLanes = random_lanes::XoshiroLanes<kSet, 2>;
    stream.WithLanes<kSet, 2>([&](StoreLanes& lanes, int) __attribute__((always_inline)) {
        Unsigned s[2];
        Unsigned t[2];
        std::uint32_t* const end = halves + rowHalves;
        for (std::uint32_t* pair = halves; pair != end; pair += 2 * kPartLanes<kSet>) {
            lanes.NextOutputs(s);
            lanes.NextOutputs(t);
            Store(pair, pack(s[0], t[0]));
            Store(pair + rowHalves, pack(s[1], t[1]));
        }
    });

    std::int64_t inside = 0;
    bool sure = true;
    using Lanes = random_lanes::XoshiroLanes<kSet, 1>;
    stream.WithLanes<kSet, 1>([&](Lanes& lanes, int first) __attribute__((always_inline)) {
        if (!sure)
            return; // the lanes before these ended the block
        std::uint32_t* const partRow = halves + first / kPartLanes<kSet> * rowHalves;
        PixelOffsets<kSet, 1> pixels;
        // A step's pixels' words, its sums of squares going to `sum`.
        const auto decide = [&](Unsigned x, Unsigned& sum) __attribute__((always_inline)) {
            Unsigned y[1];
            lanes.NextOutputs(y);
            sum = SumOfSquares<kSet>(x, y[0]);
            // Added here: GCC would otherwise add the squares only where the pair's second step
            // needs the sum, keeping both in registers, and move the lanes' state to memory.
            __asm__("" : "+x"(sum));
            return pixels.Words(x, y[0]);
        };
        const auto markGroup = [&](const std::uint32_t* offsets) __attribute__((always_inline)) {
            const auto offsetAt = [offsets](std::size_t point) __attribute__((always_inline)) {
                return Load<std::uint32_t>(offsets + point);
            };
            MarkEachOf<kGroupHalves>(offsetAt, hits);
        };
        std::uint32_t* const end = partRow + rowHalves;
        for (std::uint32_t* group = partRow; group != end; group += kGroupHalves) {
            // Hidden from GCC, which would otherwise unroll the group's pairs and spill the lanes.
            std::uint32_t* groupEnd = group + kGroupHalves;
            __asm__("" : "+r"(groupEnd));
#pragma GCC unroll 1
            for (std::uint32_t* pair = group; pair != groupEnd; pair += 2 * kPartLanes<kSet>) {
                const __m256i both = Load<__m256i>(pair);
                Unsigned sumS;
                Unsigned sumT;
                const Unsigned wordsS = decide(__builtin_bit_cast(Unsigned, _mm256_shuffle_epi32(both, 0x50)), sumS);
                const Unsigned wordsT = decide(__builtin_bit_cast(Unsigned, _mm256_shuffle_epi32(both, 0xFA)), sumT);
                Store(pair, pack(wordsS, wordsT));
                const Halves v = pack(sumS, sumT) - static_cast<std::uint32_t>(kSureOutsideFrom >> 32);
                pixels.KeepUnsureAbove(v);
                inside += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(__builtin_bit_cast(__m256, v))));
            }
            if (!pixels.Sure()) {
                sure = false;
                return;
            }
            if (group != partRow)
                markGroup(group - kGroupHalves);
        }
        if (end != partRow)
            markGroup(end - kGroupHalves);
    });
    return sure ? inside : kUnsure;
}
#endif

// A block of the program's generator counted and its pixels marked; or kUnsure, with only pixels
// of its own points marked, and perhaps not all.
template <TInstructionSet kSet>
std::int64_t PlotGeneratedOutputs(TRandomStream& stream, std::uint64_t* outputsX, std::size_t count,
                                  std::uint8_t* hits)
{
#if defined(__x86_64__)
    if constexpr (kSet == TInstructionSet::Avx2)
        if (count % (kPlotGroupSteps * kLanes) == 0) // whole groups in either part
            return PlotWholeGroupsByHalves<kSet>(stream, outputsX, count, hits);
#endif
    GeneratedCounts<kSet, true> counts;
    bool pixelsSure = true;
    const std::size_t lanes = DecideGeneratedBlock<kSet, true>(stream, outputsX, count, hits, counts, pixelsSure);
    return pixelsSure && counts.Sure() ? counts.Inside(lanes) : kUnsure;
}

// `count` points of the program's generator in blocks of blockPoints, each drawn as DrawPoints
// draws a block, counted; or kUnsure. All the blocks in one call, the counts summed and tested
// once: the largest run took 3 % less time than with a call a block. Plotting takes a call a
// block, the run looking at the square between blocks; a loop of blocks there saved nothing.
template <TInstructionSet kSet>
std::int64_t CountGeneratedOutputs(TRandomStream& stream, std::uint64_t* outputsX, std::size_t blockPoints,
                                   std::size_t count)
{
    GeneratedCounts<kSet, false> counts;
    bool pixelsSure = true; // nothing plotted
    std::size_t lanes = 0;
    for (std::size_t begin = 0; begin < count; begin += blockPoints)
        lanes += DecideGeneratedBlock<kSet, false>(stream, outputsX, std::min(blockPoints, count - begin), nullptr,
                                                   counts, pixelsSure);
    return counts.Sure() ? counts.Inside(lanes) : kUnsure;
}

// The same for outputs stored, in order; the offsets go to `offsets`, and nothing is marked.
template <TInstructionSet kSet, bool kPlot>
std::int64_t DecideStoredOutputs(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count,
                                 std::uint64_t* offsets)
{
    using Unsigned = UnsignedOf<kSet>;
    constexpr int kWidth = kPartLanes<kSet>;
    CircleCounts<kSet> counts;
    PixelOffsets<kSet> pixels;
    Unsigned x[kParts<kSet>];
    Unsigned y[kParts<kSet>];
    const std::size_t whole = count / kLanes * kLanes;
    for (std::size_t first = 0; first < whole; first += kLanes) {
        for (int part = 0; part < kParts<kSet>; ++part) {
            x[part] = Load<Unsigned>(outputsX + first + part * kWidth);
            y[part] = Load<Unsigned>(outputsY + first + part * kWidth);
        }
        counts.Add(x, y);
        if constexpr (kPlot)
            pixels.Add(x, y, offsets + first);
    }
    if (const std::size_t rest = count - whole) {
        alignas(64) std::uint64_t lastX[kLanes] = {};
        alignas(64) std::uint64_t lastY[kLanes] = {};
        std::memcpy(lastX, outputsX + whole, rest * sizeof(std::uint64_t));
        std::memcpy(lastY, outputsY + whole, rest * sizeof(std::uint64_t));
        for (int part = 0; part < kParts<kSet>; ++part) {
            x[part] = Load<Unsigned>(lastX + part * kWidth);
            y[part] = Load<Unsigned>(lastY + part * kWidth);
        }
        SetLanesBeyond<kSet>(x, y, rest);
        counts.Add(x, y);
        if constexpr (kPlot) {
            alignas(64) std::uint64_t lastWords[kLanes];
            pixels.Add(x, y, lastWords);
            std::memcpy(offsets + whole, lastWords, rest * sizeof(std::uint64_t));
        }
    }
    if (!counts.Sure() || (kPlot && !pixels.Sure()))
        return kUnsure;
    if constexpr (kPlot)
        for (std::size_t i = 0; i < count; ++i)
            offsets[i] = OffsetOf<kSet>(offsets + i);
    return counts.Inside(count == whole ? whole : whole + kLanes);
}

template <TInstructionSet kSet>
std::int64_t CountStoredOutputs(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count)
{
    return DecideStoredOutputs<kSet, false>(outputsX, outputsY, count, nullptr);
}

// Whether the copy for `set` paints the square a register at a time: where one or two instructions
// widen a register's hits from bytes to pixels (AVX2, AVX-512, Advanced SIMD, SIMD128). SSE2 needs
// four, and a run of one point took 21.4 µs so against 20.5 with its compiler's own loop, which
// takes sixteen pixels at a time; a processor without a vector unit paints a pixel at a time
// either way.
template <TInstructionSet kSet>
inline constexpr bool kPaintByRegistersOf =
#if defined(__x86_64__)
    kSet != TInstructionSet::Baseline;
#elif defined(__ARM_NEON) || defined(__wasm_simd128__)
    true;
#else
    false;
#endif

// A register of pixels' hits, from as many bytes of the table, each widened to a pixel's 32 bits.
template <TInstructionSet kSet>
[[gnu::always_inline]] inline HalvesOf<kSet> WidenedHits(const std::uint8_t* hits)
{
#if defined(__x86_64__)
    if constexpr (kSet == TInstructionSet::Avx512) {
        // Masked with every lane kept, as in ProductOfLow32.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hits));
        return __builtin_bit_cast(HalvesOf<kSet>, _mm512_maskz_cvtepu8_epi32(static_cast<__mmask16>(0xFFFF), bytes));
    } else {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hits));
        return __builtin_bit_cast(HalvesOf<kSet>, _mm256_cvtepu8_epi32(bytes));
    }
#elif defined(__ARM_NEON)
    return __builtin_bit_cast(HalvesOf<kSet>, vmovl_u16(vget_low_u16(vmovl_u8(vcreate_u8(Load<std::uint32_t>(hits))))));
#elif defined(__wasm_simd128__)
    // Opaque: clang would compare the hits as 16-bit lanes and widen the comparison by a shuffle
    // that V8 builds of six instructions.
    const v128_t bytes = wasm_v128_load32_zero(hits);
    return __builtin_bit_cast(HalvesOf<kSet>,
                              Opaque(wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(bytes))));
#endif
}

// Paints the hit pixels of the square's first rows and columns red. Every pixel is written, the
// old value where there is no hit, without branches. By registers, a row's last register is
// painted as a whole too, over columns already painted, which gives them what they already hold.
// Left to their compilers, the browser's copy painted a pixel at a time (a run of one point took
// 65 µs under Node so, 45 µs this way) and the AVX2 copy the last nine columns of each row.
template <TInstructionSet kSet>
void PaintRows(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red)
{
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* const hit = hits + row * kSquarePixels;
        TPixel* const pixel = square + row * stride;
        if constexpr (kPaintByRegistersOf<kSet>) {
            using Pixels = HalvesOf<kSet>;
            constexpr int kAtOnce = sizeof(Pixels) / sizeof(TPixel);
            if (columns >= kAtOnce) {
                const auto paint = [&](int first) __attribute__((always_inline)) {
                    const Pixels old = Load<Pixels>(pixel + first);
                    Store(pixel + first, WidenedHits<kSet>(hit + first) != 0 ? Pixels{} + red : old);
                };
                for (int first = 0; first + kAtOnce <= columns; first += kAtOnce)
                    paint(first);
                if (columns % kAtOnce != 0)
                    paint(columns - kAtOnce);
                continue;
            }
        }
        for (int column = 0; column < columns; ++column)
            pixel[column] = hit[column] != 0 ? red : pixel[column];
    }
}

// The plotter's kernels for kSet, for its file to define its TPlotKernels object with.
template <TInstructionSet kSet>
consteval TPlotKernels PlotKernelsFor()
{
    return {
        .PlotPoints = DecideStoredPoints<kSet, true, true>,
        .CountInside = CountStoredPoints<kSet, true>,
        .CountInsideInRange = CountStoredPoints<kSet, false>,
        .PlotDrawnOutputs = PlotGeneratedOutputs<kSet>,
        .CountDrawnOutputs = CountGeneratedOutputs<kSet>,
        .PlotOutputs = DecideStoredOutputs<kSet, true>,
        .CountOutputs = CountStoredOutputs<kSet>,
        .PaintRows = PaintRows<kSet>,
    };
}

} // namespace
