#pragma once

// How a run plots its points and counts those inside: the one place that says so, written once
// over the vector operations of an instruction set (runtime/Lanes.h), and compiled for each set by
// a file of its own. Only those files include this header.
//
// The map, for a newcomer:
//   PointPlot.h, PointPlot.cpp       what plotting and counting give, for the run (MonteCarlo.cpp)
//                                    and the tests; PlotPointExact, the exact arithmetic that
//                                    defines every result; the table of the kernels below, a copy
//                                    for each instruction set, of which the program runs one
//   PointPlotKernels.h               that table's entry, TPlotKernels
//   PointPlot<set>.cpp               one line each: the kernels below over the set's lanes
//   runtime/Lanes.h, Lanes<set>.h    each set's vector operations, which this file is written over
//   runtime/RandomLanes.h            the generator's lanes, whose outputs the plotter takes itself
//   this file                        the algorithm, and why it gives the exact arithmetic's results
//
// The path of a block. A run takes its points a block of 1024 at a time while the square still has
// pixels to hit, then counts the rest of each chunk of 262 144 in one call, block after block. A
// block is decided in the first of three ways that is sure of all its points:
//   1. By the integers (DecideBlockByIntegers, IntegersBlock), for the points of the program's own
//      generator: the block's x outputs are stored, then its y outputs taken from the lanes as they
//      are made, and the outputs' upper 31 bits answer where a point lands and whether it lies
//      inside. They leave a block with a point within about 2^-23 of a pixel's half, or in a band
//      of about 2^-28 of the square's area along the circle; the block is then drawn again from
//      where it started (DecideBlockByDraws), its draws made of its outputs.
//   2. By the doubles (DecideDraws, DoublesGroup), a group of 32 draws at a time: the blocks the
//      integers leave, and every block of another source, whose draws are stored and checked to
//      lie in [0, 1). They leave a group with a point within 2^-30 of a pixel's half or 2^-40 of
//      the circle, or a draw outside [0, 1).
//   3. Exactly (DecideExactly, PlotPointExact), point by point: the groups the doubles leave, and
//      the stored draws beyond a block's whole groups.
// A plotted group's pixels are marked once the group after it has been worked out (GroupMarks).
// The proofs below show each way giving the exact arithmetic's pixels and count, whatever the side
// and however the compiler fuses a multiplication with an addition.

#include "PointPlot.h"
#include "PointPlotKernels.h"
#include "Random.h"
#include "RandomLanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __FAST_MATH__
#error "the plotter's exactness argument needs IEEE arithmetic as written: build without -ffast-math"
#endif

namespace {

// The points a group of draws holds: four steps of the eight lanes.
constexpr std::size_t kGroupPoints = 4 * kLanes;

// ---- Marking ------------------------------------------------------------------------------------

// The pixels of a loop's sure groups, of kPoints points each. Each group stores its points' offsets
// in the table of hits, row × 201 + column, as it is worked out, and they are marked once the
// group after it has been worked out too: marked at once, the marks would wait for those stores,
// and a group later they overlap the next group's arithmetic.
template <std::size_t kPoints>
class GroupMarks {
public:
    explicit GroupMarks(std::uint8_t* hits) : hits_(hits) {}

    // Where the group being worked out stores its offsets, a point's at its place in the group.
    std::uint64_t* Offsets() { return offsets_[next_]; }

    // The group worked out is sure: the first `points` of its offsets, one at least, are marked
    // after the next group's are stored, and the group kept before it now. The places beyond them
    // take the first point's offset, whose pixel is marked anyway.
    void Keep(std::size_t points)
    {
        MarkWaiting();
        for (std::size_t i = points; i < kPoints; ++i)
            offsets_[next_][i] = offsets_[next_][0];
        waiting_ = true;
        next_ ^= 1;
    }

    // The group kept last, marked now. Written out in full: as a loop, its counting and its jumps
    // would take more instructions than the marking itself.
    void MarkWaiting()
    {
        if (!waiting_)
            return;
        // A local copy: the table's bytes may alias anything, the member too.
        std::uint8_t* const hits = hits_;
        const std::uint64_t* const offsets = offsets_[next_ ^ 1];
#pragma GCC unroll 64
        for (std::size_t i = 0; i < kPoints; ++i)
            hits[static_cast<std::size_t>(offsets[i])] = 1;
        waiting_ = false;
    }

private:
    std::uint8_t* hits_;
    alignas(64) std::uint64_t offsets_[2][kPoints];
    std::size_t next_ = 0;
    bool waiting_ = false;
};

// ---- 3. Exactly -------------------------------------------------------------------------------

// Points in order, in the exact arithmetic: a draw outside [0, 1) raises EDrawOutOfRange at its
// point, the pixels of the points before it marked.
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

// ---- 2. By the doubles --------------------------------------------------------------------------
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
// The doubles' way takes an integer R near 200·d and the offset o, within 2^-46 of 200·d - R, and
// certifies it: o² < (1/2 - 2^-30)² gives |200·d - R| < 1/2 - 2^-30 + 2^-45, so the exact column
// lies within 1/2 - 2^-31 of R + 50 and rounds to it, halves being out of reach. The same holds
// for the row.
//
// The circle. The exact test is S <= s² with S = x² + y² rounded twice to 64 bits:
// |S/s² - (dx² + dy²)| <= 2·((1 + 2^-52)² - 1 + 2^-62) < 2^-49.9. The doubles' gap
// g = dx² + (dy² - 1) is rounded at most four times, each result below 1 in magnitude and so moved
// by at most 2^-54: g is within 2^-52 of dx² + dy² - 1. So g and S/s² - 1 differ by < 2^-49.5, and
// g² > 2^-80, that is |g| > 2^-40, certifies that they have the same sign: inside exactly when
// g < 0.
//
// Fused or not. A compiler may fuse any multiplication below with the addition or subtraction
// that uses it, each on its own (GCC does so across statements, clang within one expression, where
// the instruction set has a fused multiply-add: AVX2, AVX-512, AArch64), and the argument holds for
// every such choice. R is an integer either way: the shifter's sum rounds to one whether or not
// 200·d was rounded first. The offset is then 200·d rounded minus R, which is exact, or 200·d - R
// rounded once: within 2^-46 of 200·d - R both ways. The gap g is rounded four times unfused, fewer
// fused. The squares o² and g² in the certificates are rounded once or not at all, and rounding is
// monotonic while the bounds are doubles: a rounded o² below its bound means the exact one is below
// it, a rounded g² above its bound the same for g², and a square that lands on its bound leaves the
// point unsure. Each value is computed once, so the pixel marked and the sign counted are those
// that were certified.
//
// Every test is a sign (of o² - K, of 2^-80 - g²), so the AND of their bits keeps the sign bit
// exactly while every point is sure. A random point is unsure with probability about 2^-28 (a band
// of 2^-29 for each coordinate), and a group with one is decided exactly, as a whole.
//
// Draws outside [0, 1). All of the above takes 0 <= d < 1, which nothing but the source can
// promise; a draw beyond it (negative, 1 or more, infinite or NaN) would send a sure-looking point
// to an offset outside the table. So the range is one more sign in the same AND, for both draws of
// every point: a group with a draw outside it is unsure, and PlotPointExact rejects the draw.
// Read as unsigned integers, the bits of the draws in range are exactly those below the bits of 1
// (the non-negative doubles order as their bits, and every negative one, -0 too, and every NaN
// reads larger); for an unsigned b, ~b & (b - bits of 1) has its sign bit set exactly when b lies
// below them. The program's generator makes no other draws (RandomLanes.h), and its draws are
// decided unchecked.

// A coordinate is sure while its offset from its rounded value squares below (1/2 - 2^-30)²
// (rounded here: the bound moves by 2^-54), and the point's gap to the circle squares above
// (2^-40)². The bounds the margins must beat are 2^-43 and 2^-49.5 (above).
constexpr double kHalfBand = 0x1.0p-30;
constexpr double kSureOffSquared = (0.5 - kHalfBand) * (0.5 - kHalfBand);
constexpr double kCircleBand = 0x1.0p-40;

// For 0 <= v < 2^51, v + 1.5·2^52 lies in [2^52, 2^53), where doubles are the integers: the
// addition itself rounds v to nearest, halves to even, subtracting the shifter again is exact, and
// the sum's bits less the shifter's are the rounded v.
constexpr double kShifter = 0x1.8p52;
constexpr std::uint64_t kShifterBits = 0x4338000000000000u;

// A group's points by the doubles, a register of them after another: whether all are sure, and
// then those inside, lane by lane; when plotting, their pixels' offsets.
template <class Lanes, bool kPlot, bool kCheckRange>
class DoublesGroup {
public:
    using Double = typename Lanes::Double;
    using Signed = typename Lanes::Signed;
    using Unsigned = typename Lanes::Unsigned;

    void Add(Double dx, Double dy, std::uint64_t* offsets)
    {
        if constexpr (kCheckRange)
            sure_ &= InRange(dx) & InRange(dy);
        const Double circleGap = dx * dx + (dy * dy - 1.0);
        sure_ &= Bits(kCircleBand * kCircleBand - circleGap * circleGap);
        // -1 where the gap is negative: inside.
        inside_ -= Lanes::template ShiftRight<63>(Bits(circleGap));
        if constexpr (kPlot) {
            const Double column = dx * double{kSquareSize};
            const Double row = dy * double{kSquareSize};
            const Double columnShifted = column + kShifter;
            const Double rowRounded = (row + kShifter) - kShifter;
            const Double columnOff = column - (columnShifted - kShifter);
            const Double rowOff = row - rowRounded;
            sure_ &= Bits(columnOff * columnOff - kSureOffSquared) & Bits(rowOff * rowOff - kSureOffSquared);
            // row × 201 + column < 2^16: the sum stays an integer of the shifter's binade, so it
            // is exact.
            const Double offset = rowRounded * double{kSquarePixels} + columnShifted;
            Store(offsets, __builtin_bit_cast(Unsigned, offset) - kShifterBits);
        }
    }

    bool Sure() const { return Lanes::AllNegative(sure_); }
    Signed Inside() const { return inside_; }

private:
    static Signed Bits(Double v) { return __builtin_bit_cast(Signed, v); }

    static Signed InRange(Double draws)
    {
        constexpr std::uint64_t kOneBits = 0x3FF0000000000000u;
        const auto bits = __builtin_bit_cast(Unsigned, draws);
        return __builtin_bit_cast(Signed, ~bits & (bits - kOneBits));
    }

    Signed sure_ = ~Signed{};
    Signed inside_{};
};

template <class Vector>
std::int64_t SumOfLanes(Vector v)
{
    std::int64_t sum = 0;
    for (std::size_t lane = 0; lane < sizeof v / sizeof v[0]; ++lane)
        sum += static_cast<std::int64_t>(v[lane]);
    return sum;
}

// Points whose draws are stored, a group by the doubles and else exactly; the points beyond the
// whole groups, exactly. A draw outside [0, 1), checked, raises where the exact way meets it.
template <class Lanes, bool kPlot, bool kCheckRange>
std::int64_t DecideDraws(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                         std::uint8_t* hits)
{
    using Double = typename Lanes::Double;
    GroupMarks<kGroupPoints> marks(hits);
    typename Lanes::Signed insideLanes{};
    std::int64_t inside = 0;
    std::size_t done = 0;
    for (; done + kGroupPoints <= count; done += kGroupPoints) {
        DoublesGroup<Lanes, kPlot, kCheckRange> group;
        for (std::size_t at = 0; at != kGroupPoints; at += Lanes::kWidth)
            group.Add(Load<Double>(drawsX + done + at), Load<Double>(drawsY + done + at), marks.Offsets() + at);
        if (group.Sure()) {
            insideLanes += group.Inside();
            if constexpr (kPlot)
                marks.Keep(kGroupPoints);
        } else {
            // The groups before it first, so that the table never lacks an earlier point's pixel.
            if constexpr (kPlot)
                marks.MarkWaiting();
            inside += DecideExactly<kPlot>(drawsX + done, drawsY + done, kGroupPoints, side, hits);
        }
    }
    if constexpr (kPlot)
        marks.MarkWaiting();
    inside += DecideExactly<kPlot>(drawsX + done, drawsY + done, count - done, side, hits);
    return inside + SumOfLanes(insideLanes);
}

// ---- 1. By the integers -----------------------------------------------------------------------
//
// A draw is d = m·2^-53, m an output's upper 53 bits (DrawOf, RandomLanes.h), so where a point
// lands and whether it lies inside are questions about two integers, answered here from the
// outputs' upper 31 bits, with no double made at all.
//
// The circle. With a = m_x >> 22 and b = m_y >> 22 (an output shifted right by 33), m_x lies in
// [a·2^22, (a + 1)·2^22), so Q = dx² + dy² = (m_x² + m_y²)·2^-106 lies in
// [A·2^-62, (A + 2a + 2b + 2)·2^-62) with A = a² + b² < 2^63, and 2a + 2b + 2 < 2^33. The exact rule
// puts S/side² within 2^-49.9 of Q, whatever the side (2, above). So a point is inside when
// Q < 1 - 2^-49.9, which A < 2^62 - 2^34 makes certain (A + 2^33 + 2^12.1 is still below 2^62),
// and outside when Q > 1 + 2^-49.9, which A >= 2^62 + 2^32 makes certain. Between the two lies a
// band of about 2^-28 of the square's area along the circle: a block with a point in it is left to
// its draws.
//
// Both bounds are multiples of 2^32, so A's upper 32 bits U alone decide: surely inside while
// U < 2^30 - 4, surely outside from U >= 2^30 + 1. Each lane's U is compared in both its halves,
// with the inside bound in the even 32-bit lanes and the outside one in the odd lanes, which count
// the points surely inside and those not surely outside; the two counts differ exactly when a
// point lies in the band.
//
// The pixel. With a as above, t = 200·d·2^31 lies in [200a, 200a + 200). The exact column is 50
// plus 200·d + e rounded to an integer, halves to even, with |e| < 2^-44.3 whatever the side (2),
// so w = (200·d + e)·2^31 + 2^30, the value plus a half in units of 2^-31, lies strictly between
// V = 200a + 2^30 - 1 and V + 202 (2^31·|e| < 1). Where V mod 2^31 <= 2^31 - 202, no multiple of
// 2^31 lies in (V, V + 202): then 200·d + e + 1/2 is no integer, so 200·d + e is no half, and its
// integer part, the column less 50, is V >> 31, whichever way halves go. Doubled, P = 2V =
// 400a + 2^31 - 2 holds that column in its upper 32 bits and 2·(V mod 2^31) in its lower ones: the
// column is sure while the lower half is at most 2^32 - 404. The row is the same from the y output
// (the square's top is 0). A coordinate is unsure with probability 403·2^-32, about 2^-23.3, and a
// block with an unsure one is left to its draws too. A group's pixels are marked only once they are
// all sure; a block left after some groups holds those groups' pixels, which its draws mark again.
//
// Every output makes a pixel inside the table: a < 2^31 puts P below 401·2^31, its upper half at
// 200 at most. And an output with every bit set makes a sure pixel (P's lower half 2^31 - 402) and
// a point surely outside (U = 2^31 - 2), which is how the lanes beyond a block's last point are
// filled.
constexpr std::uint32_t kSureInsideBelow = (std::uint32_t{1} << 30) - 4;
constexpr std::uint32_t kNotSureOutsideBelow = (std::uint32_t{1} << 30) + 1;
constexpr std::uint64_t kColumnScale = 2 * kSquareSize;
constexpr std::uint64_t kColumnHalf = (std::uint64_t{1} << 31) - 2;
constexpr std::uint32_t kSurePixelLowHalf = 0xFFFFFFFFu - 403;

// The outputs of a turn's lanes, a step after another, as TRandomLanes gives them, from memory: a
// step's `stride` after the one before.
template <class Lanes>
class StoredOutputs {
public:
    using Turn = TRandomLanes<Lanes>;

    StoredOutputs(const std::uint64_t* step, std::size_t stride) : step_(step), stride_(stride) {}

    void NextOutputs(typename Lanes::Unsigned (&step)[Turn::kParts])
    {
        for (int part = 0; part < Turn::kParts; ++part)
            step[part] = Load<typename Lanes::Unsigned>(step_ + part * Lanes::kWidth);
        step_ += stride_;
    }

private:
    const std::uint64_t* step_;
    std::size_t stride_;
};

// A block's points counted by the integers, a register after another: in each 64-bit lane, minus
// the count (a comparison's lanes are -1 where it holds) of the points surely inside, in the even
// 32-bit halves, and of those not surely outside, in the odd ones.
template <class Lanes>
class CircleCounts {
public:
    using Unsigned = typename Lanes::Unsigned;
    using Signed = typename Lanes::Signed;
    using SignedHalves = typename Lanes::SignedHalves;

    CircleCounts()
    {
        for (int lane = 0; lane < 2 * Lanes::kWidth; ++lane)
            bounds_[lane] = static_cast<std::int32_t>(lane % 2 == 0 ? kSureInsideBelow : kNotSureOutsideBelow);
    }

    // The points whose sums of squares, a² + b², are `sums`.
    void Add(Unsigned sums) { counts_ += Lanes::UpperHalvesTwice(sums) < bounds_; }

    // Whether no point lay in the band: a lane's two halves hold the same count exactly when
    // rotating it by 32 bits leaves it as it is.
    bool OutsideTheBand() const
    {
        const auto pairs = __builtin_bit_cast(Unsigned, counts_);
        return Lanes::AllNegative(__builtin_bit_cast(Signed, pairs == Lanes::template RotateLeft<32>(pairs)));
    }

    std::int64_t SurelyInside() const
    {
        // Read from a copy: lanes of a member read by index would keep it in memory.
        const SignedHalves counts = counts_;
        std::int64_t inside = 0;
        for (int lane = 0; lane < 2 * Lanes::kWidth; lane += 2)
            inside -= counts[lane];
        return inside;
    }

private:
    SignedHalves bounds_;
    SignedHalves counts_{};
};

// A block's points by the outputs' integers, the lanes in turns (TRandomLanes), a group of eight
// registers' worth of a turn's lanes at a time, kGroupSteps steps, counted in `circle` and, when
// plotting, their offsets given to `marks`.
template <class Lanes, bool kPlot>
class IntegersBlock {
public:
    using Unsigned = typename Lanes::Unsigned;
    using Turn = TRandomLanes<Lanes>;
    static constexpr std::size_t kTurnLanes = Turn::kAtOnce;
    static constexpr std::size_t kGroupSteps = 8 / Turn::kParts;
    using Marks = GroupMarks<kGroupSteps * kTurnLanes>;

    IntegersBlock(CircleCounts<Lanes>& circle, Marks& marks) : circle_(circle), marks_(marks) {}

    // A group of `steps` steps of the turn's lanes, from lane `first` on: a step's x outputs at x,
    // a step after another kLanes apart, its y outputs from ys (the lanes themselves, or
    // StoredOutputs). Its first `points` (one at least) are points, and the lanes of a last step
    // beyond them have every bit set. False when a pixel is unsure.
    template <class YOutputs>
    bool Group(const std::uint64_t* x, YOutputs& ys, int first, std::size_t steps, std::size_t points)
    {
        constexpr int kWidth = Lanes::kWidth;
        constexpr Unsigned kScale = Unsigned{} + kColumnScale;
        constexpr Unsigned kRowPixels = Unsigned{} + kSquarePixels;
        typename Lanes::HalvesAtMost pixels(kSurePixelLowHalf);
        std::uint64_t* const offsets = marks_.Offsets();
        for (std::size_t step = 0; step < steps; ++step) {
            Unsigned y[Turn::kParts];
            ys.NextOutputs(y);
            for (int part = 0; part < Turn::kParts; ++part) {
                const Unsigned a = Lanes::template ShiftRight<33>(Load<Unsigned>(x + step * kLanes + first + part * kWidth));
                const Unsigned b = Lanes::template ShiftRight<33>(y[part]);
                circle_.Add(Lanes::ProductOfLow32(a, a) + Lanes::ProductOfLow32(b, b));
                if constexpr (kPlot) {
                    const Unsigned column = Lanes::ProductOfLow32(a, kScale) + kColumnHalf;
                    const Unsigned row = Lanes::ProductOfLow32(b, kScale) + kColumnHalf;
                    pixels.Add(column, row);
                    const Unsigned rowPixels = Lanes::ProductOfLow32(Lanes::template ShiftRight<32>(row), kRowPixels);
                    Store(offsets + step * kTurnLanes + part * kWidth, rowPixels + Lanes::template ShiftRight<32>(column));
                }
            }
        }
        if constexpr (kPlot) {
            if (!pixels.Hold())
                return false;
            marks_.Keep(points);
        }
        return true;
    }

private:
    CircleCounts<Lanes>& circle_;
    Marks& marks_;
};

// The whole steps of a block, of a turn's lanes: whole groups, then the steps left as a group. The
// x outputs lie at x, kLanes a step; the y outputs come from ys. False when a pixel is unsure.
template <class Lanes, bool kPlot, class YOutputs>
bool DecideWholeSteps(IntegersBlock<Lanes, kPlot> block, const std::uint64_t* x, YOutputs& ys, int first,
                      std::size_t steps)
{
    constexpr std::size_t kTurnLanes = IntegersBlock<Lanes, kPlot>::kTurnLanes;
    constexpr std::size_t kGroupSteps = IntegersBlock<Lanes, kPlot>::kGroupSteps;
    std::size_t step = 0;
    for (; step + kGroupSteps <= steps; step += kGroupSteps)
        if (!block.Group(x + step * kLanes, ys, first, kGroupSteps, kGroupSteps * kTurnLanes))
            return false;
    return step == steps || block.Group(x + step * kLanes, ys, first, steps - step, (steps - step) * kTurnLanes);
}

// The last step of a block, which holds `rest` points, fewer than kLanes, of a turn's lanes: its x
// and y outputs at lastX and lastY, whose lanes beyond those points this fills with set bits.
template <class Lanes, bool kPlot>
bool DecideLastStep(IntegersBlock<Lanes, kPlot> block, std::uint64_t* lastX, std::uint64_t* lastY, int first,
                    std::size_t rest)
{
    constexpr std::size_t kTurnLanes = IntegersBlock<Lanes, kPlot>::kTurnLanes;
    const auto firstLane = static_cast<std::size_t>(first);
    if (rest <= firstLane)
        return true; // no point in these lanes
    for (std::size_t lane = rest; lane < firstLane + kTurnLanes; ++lane)
        lastX[lane] = lastY[lane] = ~std::uint64_t{0};
    StoredOutputs<Lanes> ys(lastY + first, kLanes);
    return block.Group(lastX, ys, first, 1, rest - firstLane < kTurnLanes ? rest - firstLane : kTurnLanes);
}

// A block of `points` of the program's generator by the integers, drawn as DrawPoints draws it:
// the x outputs of its whole steps first, stored in roomX as Fill stores the draws made of them,
// and those of a last step that is not whole apart; then its y outputs, as the lanes make them.
// False, the stream anywhere within the block, when a point lies too near a pixel's edge or the
// circle.
template <class Lanes, bool kPlot>
bool DecideBlockByIntegers(TRandomStream& stream, std::uint64_t* roomX, std::size_t points, std::uint8_t* hits,
                           std::int64_t& inside)
{
    using Turn = TRandomLanes<Lanes>;
    CircleCounts<Lanes> circle;
    typename IntegersBlock<Lanes, kPlot>::Marks marks(hits);
    const IntegersBlock<Lanes, kPlot> block(circle, marks);
    const std::size_t wholeSteps = points / kLanes;
    const std::size_t rest = points % kLanes;
    alignas(64) std::uint64_t lastX[kLanes];
    alignas(64) std::uint64_t lastY[kLanes];
    for (int first = 0; first < kLanes; first += Turn::kAtOnce) {
        Turn lanes(stream, first);
        lanes.StoreOutputs(roomX + first, wholeSteps, kLanes);
        if (rest != 0)
            lanes.StoreOutputs(lastX + first, 1, kLanes);
        if (!DecideWholeSteps(block, roomX, lanes, first, wholeSteps))
            return false;
        if (rest != 0) {
            lanes.StoreOutputs(lastY + first, 1, kLanes);
            if (!DecideLastStep(block, lastX, lastY, first, rest))
                return false;
        }
    }
    if constexpr (kPlot)
        marks.MarkWaiting();
    if (!circle.OutsideTheBand())
        return false;
    inside += circle.SurelyInside();
    return true;
}

// The same block by its draws, made again from its outputs a group of the eight lanes at a time;
// roomX holds the x outputs again.
template <class Lanes, bool kPlot>
std::int64_t DecideBlockByDraws(TRandomStream& stream, std::uint64_t* roomX, std::size_t points, std::int32_t side,
                                std::uint8_t* hits)
{
    const std::size_t wholeSteps = points / kLanes;
    alignas(64) std::uint64_t lastX[kLanes];
    StoreOutputs<Lanes>(stream, roomX, wholeSteps);
    if (points % kLanes != 0)
        StoreOutputs<Lanes>(stream, lastX, 1);
    std::int64_t inside = 0;
    for (std::size_t begin = 0; begin < points; begin += kGroupPoints) {
        const std::size_t groupPoints = points - begin < kGroupPoints ? points - begin : kGroupPoints;
        alignas(64) std::uint64_t y[kGroupPoints];
        StoreOutputs<Lanes>(stream, y, (groupPoints + kLanes - 1) / kLanes);
        alignas(64) double drawsX[kGroupPoints];
        alignas(64) double drawsY[kGroupPoints];
        for (std::size_t i = 0; i < groupPoints; ++i) {
            const std::size_t point = begin + i;
            drawsX[i] = DrawOf(point < wholeSteps * kLanes ? roomX[point] : lastX[point % kLanes]);
            drawsY[i] = DrawOf(y[i]);
        }
        inside += DecideDraws<Lanes, kPlot, false>(drawsX, drawsY, groupPoints, side, hits);
    }
    return inside;
}

// `count` points of the program's generator in blocks of blockPoints, each drawn as DrawPoints
// draws a block, by the integers and, a block they leave, again from where it started, by its
// draws.
template <class Lanes, bool kPlot>
std::int64_t DecideGenerated(TRandomStream& stream, std::uint64_t* roomX, std::size_t blockPoints, std::size_t count,
                             std::int32_t side, std::uint8_t* hits)
{
    std::int64_t inside = 0;
    for (std::size_t begin = 0; begin < count; begin += blockPoints) {
        const std::size_t points = count - begin < blockPoints ? count - begin : blockPoints;
        const TRandomStream start = stream;
        if (DecideBlockByIntegers<Lanes, kPlot>(stream, roomX, points, hits, inside))
            continue;
        stream = start;
        inside += DecideBlockByDraws<Lanes, kPlot>(stream, roomX, points, side, hits);
    }
    return inside;
}

template <class Lanes>
std::int64_t CountGenerated(TRandomStream& stream, std::uint64_t* roomX, std::size_t blockPoints, std::size_t count,
                            std::int32_t side)
{
    return DecideGenerated<Lanes, false>(stream, roomX, blockPoints, count, side, nullptr);
}

// Outputs given, point by point, as one block by the integers: the count, or kUndecided.
template <class Lanes, bool kPlot>
std::int64_t DecideOutputs(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count,
                           std::uint8_t* hits)
{
    CircleCounts<Lanes> circle;
    typename IntegersBlock<Lanes, kPlot>::Marks marks(hits);
    const IntegersBlock<Lanes, kPlot> block(circle, marks);
    const std::size_t wholeSteps = count / kLanes;
    const std::size_t rest = count % kLanes;
    for (int first = 0; first < kLanes; first += TRandomLanes<Lanes>::kAtOnce) {
        StoredOutputs<Lanes> ys(outputsY + first, kLanes);
        if (!DecideWholeSteps(block, outputsX, ys, first, wholeSteps))
            return kUndecided;
        alignas(64) std::uint64_t lastX[kLanes] = {};
        alignas(64) std::uint64_t lastY[kLanes] = {};
        std::memcpy(lastX, outputsX + wholeSteps * kLanes, rest * sizeof(std::uint64_t));
        std::memcpy(lastY, outputsY + wholeSteps * kLanes, rest * sizeof(std::uint64_t));
        if (!DecideLastStep(block, lastX, lastY, first, rest))
            return kUndecided;
    }
    if constexpr (kPlot)
        marks.MarkWaiting();
    return circle.OutsideTheBand() ? circle.SurelyInside() : kUndecided;
}

template <class Lanes>
std::int64_t CountOutputs(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count)
{
    return DecideOutputs<Lanes, false>(outputsX, outputsY, count, nullptr);
}

template <class Lanes, bool kCheckRange>
std::int64_t CountDraws(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side)
{
    return DecideDraws<Lanes, false, kCheckRange>(drawsX, drawsY, count, side, nullptr);
}

// ---- Painting -----------------------------------------------------------------------------------

// Paints the hit pixels of the square's first rows and columns red. Every pixel is written, the old
// value where there is no hit, without branches: by a mask, which the compilers make of the set's
// vectors, the hits widened from bytes.
void PaintRows(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red)
{
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* const hit = hits + row * kSquarePixels;
        TPixel* const pixel = square + row * stride;
        for (int column = 0; column < columns; ++column) {
            const TPixel hitMask = TPixel{0} - static_cast<TPixel>(hit[column] != 0);
            pixel[column] = (pixel[column] & ~hitMask) | (red & hitMask);
        }
    }
}

// The plotter's kernels for a set's lanes, for its file to define its TPlotKernels object with.
template <class Lanes>
consteval TPlotKernels PlotKernelsFor()
{
    return {
        .PlotDraws = DecideDraws<Lanes, true, true>,
        .CountDraws = CountDraws<Lanes, true>,
        .CountDrawsInRange = CountDraws<Lanes, false>,
        .PlotGenerated = DecideGenerated<Lanes, true>,
        .CountGenerated = CountGenerated<Lanes>,
        .PlotOutputs = DecideOutputs<Lanes, true>,
        .CountOutputs = CountOutputs<Lanes>,
        .PaintRows = PaintRows,
    };
}

} // namespace
