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

#include <cstddef>
#include <cstdint>
#include <cstring>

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
namespace {

constexpr int kLanes = TRandomStream::kLanes;
// Eight draws, the generator's step: the group's vectors.
using Doubles = TRandomStream::StepDraws;
using Words = std::int64_t __attribute__((vector_size(8 * kLanes)));
using UnsignedWords = std::uint64_t __attribute__((vector_size(8 * kLanes)));

// Points decided together: all the fast way, or all exactly. Counting alone does fewer operations
// a point, over which the group's final test is spread, so its groups are larger.
template <bool kPlot>
constexpr std::size_t kGroupVectors = kPlot ? 4 : 8;
template <bool kPlot>
constexpr std::size_t kGroup = kGroupVectors<kPlot> * kLanes;

// A coordinate is sure while its offset from its rounded value squares below (1/2 - 2^-30)²
// (rounded here: the bound moves by 2^-54), and the point's gap to the circle squares above
// (2^-40)². The bounds the margins must beat are 2^-43 and 2^-49.5 (above).
constexpr double kHalfBand = 0x1.0p-30;
constexpr double kSureOffSquared = (0.5 - kHalfBand) * (0.5 - kHalfBand);
constexpr double kCircleBand = 0x1.0p-40;

// Whether the copy for `set` has a vector unsigned maximum: AVX-512 has, for DrawRange below.
template <TInstructionSet kSet>
inline constexpr bool kUnsignedMaxOf =
#if defined(__x86_64__)
    kSet == TInstructionSet::Avx512;
#else
    false;
#endif

[[gnu::always_inline]] inline Doubles Load(const double* from)
{
    Doubles v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Takes the vector by value: a loop whose vectors had their addresses taken would keep them in
// memory rather than in registers.
[[gnu::always_inline]] inline void Store(double* to, Doubles v)
{
    std::memcpy(to, &v, sizeof v);
}

[[gnu::always_inline]] inline Words Bits(Doubles v)
{
    return __builtin_bit_cast(Words, v);
}

// Whether a group's draws all lie in [0, 1). Read as unsigned integers, the bits of the draws in
// range are exactly those below the bits of 1: the non-negative doubles order as their bits, and
// every negative one (-0 too, which the exact way then takes) and every NaN reads larger. For an
// unsigned b, ~b & (b - bits of 1) has its sign bit set exactly when b lies below the bits of 1.
// Where the processor has a vector unsigned maximum (the AVX-512 copy), the largest bits of the
// group are kept, two instructions for eight points; elsewhere a comparison costs several, and
// each draw goes through the sign test, four.
template <bool kUnsignedMax>
class DrawRange {
public:
    [[gnu::always_inline]] void Add(Doubles drawsX, Doubles drawsY)
    {
        const auto x = __builtin_bit_cast(UnsignedWords, drawsX);
        const auto y = __builtin_bit_cast(UnsignedWords, drawsY);
        if constexpr (kUnsignedMax) {
            const UnsignedWords larger = x > y ? x : y;
            largest_ = largest_ > larger ? largest_ : larger;
        } else {
            inRange_ &= ~x & (x - kOneBits) & ~y & (y - kOneBits);
        }
    }

    // The sign bit of every lane is set exactly when every draw added lies in [0, 1).
    [[gnu::always_inline]] Words Signs() const
    {
        if constexpr (kUnsignedMax)
            return __builtin_bit_cast(Words, ~largest_ & (largest_ - kOneBits));
        else
            return __builtin_bit_cast(Words, inRange_);
    }

private:
    static constexpr std::uint64_t kOneBits = 0x3FF0000000000000;

    UnsignedWords largest_{};
    UnsignedWords inRange_ = ~UnsignedWords{};
};

// For 0 <= v < 2^51, v + 1.5·2^52 lies in [2^52, 2^53), where doubles are the integers: the
// addition itself rounds v to nearest, halves to even, subtracting the shifter again is exact, and
// the low bits of the sum's significand are the rounded v.
constexpr double kShifter = 0x1.8p52;

[[gnu::always_inline]] inline std::int64_t AndOfLanes(Words v)
{
    using Half = std::int64_t __attribute__((vector_size(4 * kLanes)));
    using Quarter = std::int64_t __attribute__((vector_size(2 * kLanes)));
    const Half half = __builtin_shufflevector(v, v, 0, 1, 2, 3) & __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const Quarter quarter = __builtin_shufflevector(half, half, 0, 1) & __builtin_shufflevector(half, half, 2, 3);
    return quarter[0] & quarter[1];
}

// A group's y draws, one vector a step of eight points, as the generator hands them on.
template <bool kPlot>
using GroupDraws = Doubles[kGroupVectors<kPlot>];

// The fast pass over one group: the points inside added to `inside` and, when plotting, the
// offsets in the table of the pixels hit written to `offsets`. Returns false, adding nothing, if a
// point is unsure. The tests are signs rather than comparisons: every margin is negative while its
// point is sure, so the AND of their bits keeps the sign bit exactly while all points are sure.
template <bool kPlot, bool kUnsignedMax, bool kCheckRange>
[[gnu::always_inline]] inline bool DecideGroupFast(const double* drawsX, const GroupDraws<kPlot>& drawsY,
                                                   std::int64_t* offsets, Words& inside)
{
    Words sure = ~Words{};
    Words groupInside{};
    DrawRange<kUnsignedMax> range;
    for (std::size_t v = 0; v < kGroupVectors<kPlot>; ++v) {
        const Doubles dx = Load(drawsX + v * kLanes);
        const Doubles dy = drawsY[v];
        if constexpr (kCheckRange)
            range.Add(dx, dy);
        const Doubles circleGap = dx * dx + (dy * dy - 1.0);
        const Doubles circleMargin = kCircleBand * kCircleBand - circleGap * circleGap;
        sure &= Bits(circleMargin);
        groupInside -= Bits(circleGap) >> 63; // -1 where the gap is negative: inside
        if constexpr (kPlot) {
            const Doubles column = dx * double{kSquareSize};
            const Doubles row = dy * double{kSquareSize};
            const Doubles columnShifted = column + kShifter;
            const Doubles rowRounded = (row + kShifter) - kShifter;
            const Doubles columnOff = column - (columnShifted - kShifter);
            const Doubles rowOff = row - rowRounded;
            const Doubles columnMargin = columnOff * columnOff - kSureOffSquared;
            const Doubles rowMargin = rowOff * rowOff - kSureOffSquared;
            sure &= Bits(columnMargin) & Bits(rowMargin);
            // The pixel's offset in the table, row × 201 + column < 2^16, in the low bits: the
            // sum stays an integer of the shifter's binade, so it is exact.
            const Words offset = Bits(rowRounded * double{kSquarePixels} + columnShifted);
            std::memcpy(offsets + v * kLanes, &offset, sizeof offset);
        }
    }
    if constexpr (kCheckRange)
        sure &= range.Signs();
    if (AndOfLanes(sure) >= 0)
        return false;
    inside += groupInside;
    return true;
}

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

// Marks a plotted group's pixels, from the low 16 bits of their offsets.
[[gnu::always_inline]] inline void MarkGroup(const std::int64_t* offsets, std::uint8_t* hits)
{
#pragma GCC unroll 32
    for (std::size_t i = 0; i < kGroup<true>; ++i)
        hits[static_cast<std::uint16_t>(offsets[i])] = 1;
}

// A sure group's pixels are marked kMarkLag groups after it was decided, from the offsets it
// stored. Read back at once, those offsets would wait for their stores to reach the cache, and
// taken from the registers they cost more instructions than the marking itself; this way the
// marking overlaps the arithmetic of the groups after it.
constexpr std::size_t kMarkLag = 4;

// Decides `count` points whose x draws are stored at drawsX. Their y draws come a group at a time:
// forEachGroupY(groups, decideGroup) calls decideGroup(ys, storedYs) for each whole group in turn,
// with the group's y draws and a function that gives them in memory, for the exact way, which only
// a group with an unsure point asks for; restY(first, n) gives in memory the y draws of the n
// points from `first` on that remain. The hits pointer is used only when plotting, and the draws'
// range is left unchecked only when counting.
template <bool kPlot, bool kUnsignedMax, bool kCheckRange, class ForEachGroupY, class RestY>
[[gnu::always_inline]] inline std::int64_t DecidePoints(const double* drawsX, std::size_t count, std::int32_t side,
                                                        std::uint8_t* hits, ForEachGroupY&& forEachGroupY,
                                                        RestY&& restY)
{
    alignas(64) std::int64_t offsets[kMarkLag][kGroup<true>];
    bool waiting[kMarkLag] = {};
    const auto markWaiting = [&]() __attribute__((always_inline)) {
        for (std::size_t slot = 0; slot < kMarkLag; ++slot)
            if (waiting[slot]) {
                waiting[slot] = false;
                MarkGroup(offsets[slot], hits);
            }
    };
    Words insideLanes{};
    std::int64_t inside = 0;
    std::size_t done = 0;
    std::size_t slot = 0;
    // The slot a group stores its offsets in is marked at the end of the group before it, so that
    // the marking comes before the generator makes the next group's draws, not between them and
    // their use: made first, those draws would be held in registers through the marking too.
    const auto decideGroup = [&](const GroupDraws<kPlot>& ys,
                                 const auto& storedYs) __attribute__((always_inline)) {
        if (DecideGroupFast<kPlot, kUnsignedMax, kCheckRange>(drawsX + done, ys, offsets[slot], insideLanes)) {
            waiting[slot] = kPlot;
        } else {
            // The groups before it first, so that the table never lacks an earlier point's pixel.
            if constexpr (kPlot)
                markWaiting();
            inside += DecideExactly<kPlot>(drawsX + done, storedYs(), kGroup<kPlot>, side, hits);
        }
        done += kGroup<kPlot>;
        slot = (slot + 1) % kMarkLag;
        if (kPlot && waiting[slot]) {
            waiting[slot] = false;
            MarkGroup(offsets[slot], hits);
        }
    };
    forEachGroupY(count / kGroup<kPlot>, decideGroup);
    if constexpr (kPlot)
        markWaiting();
    for (int lane = 0; lane < kLanes; ++lane)
        inside += insideLanes[lane];
    return inside + DecideExactly<kPlot>(drawsX + done, restY(done, count - done), count - done, side, hits);
}

// Points whose x and y draws are both stored.
template <bool kPlot, bool kUnsignedMax, bool kCheckRange>
std::int64_t DecideStoredPoints(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                                std::uint8_t* hits)
{
    const auto forEachGroupY = [drawsY](std::size_t groups, auto& decideGroup) __attribute__((always_inline)) {
        for (std::size_t group = 0; group < groups; ++group) {
            const double* const stored = drawsY + group * kGroup<kPlot>;
            GroupDraws<kPlot> ys;
            for (std::size_t v = 0; v < kGroupVectors<kPlot>; ++v)
                ys[v] = Load(stored + v * kLanes);
            decideGroup(ys, [stored] { return stored; });
        }
    };
    const auto restY = [drawsY](std::size_t first, std::size_t) __attribute__((always_inline)) {
        return drawsY + first;
    };
    return DecidePoints<kPlot, kUnsignedMax, kCheckRange>(drawsX, count, side, hits, forEachGroupY, restY);
}

// Points counted alone, nothing marked.
template <bool kUnsignedMax, bool kCheckRange>
std::int64_t CountStoredPoints(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side)
{
    return DecideStoredPoints<false, kUnsignedMax, kCheckRange>(drawsX, drawsY, count, side, nullptr);
}

// Points drawn from the stream: the x draws stored at drawsX first, as Fill stores them, then the
// y draws handed on by the stream's lanes the moment a group needs them. The marking writes to
// memory once a point, about as fast as the processor writes, and making the draws here puts the
// generator's arithmetic between those writes, where a block of draws made first would leave the
// two one after the other. The lanes step once for every eight points, as when the draws are
// stored: the draws of a last step's lanes beyond `count` are dropped.
template <TInstructionSet kSet>
std::int64_t PlotGeneratedPoints(TRandomStream& stream, double* drawsX, std::size_t count, std::int32_t side,
                                 std::uint8_t* hits)
{
    FillDraws<kSet>(stream, drawsX, count);
    alignas(64) double stored[kGroup<true>];
    const auto storeGroup = [&stored](const GroupDraws<true>& ys) {
        for (std::size_t v = 0; v < kGroupVectors<true>; ++v)
            Store(stored + v * kLanes, ys[v]);
        return stored;
    };
    const auto forEachGroupY = [&](std::size_t groups, auto& decideGroup) __attribute__((always_inline)) {
        const auto decide = [&](const GroupDraws<true>& ys) __attribute__((always_inline)) {
            decideGroup(ys, [&] { return storeGroup(ys); });
        };
        stream.Generate<kSet, kGroupVectors<true>>(groups, decide);
    };
    // The last points' draws in whole steps: through Fill's loop, which is not inlined here.
    alignas(64) double rest[kGroup<true>];
    const auto restY = [&](std::size_t, std::size_t points) __attribute__((always_inline)) {
        FillDraws<kSet>(stream, rest, (points + kLanes - 1) / kLanes * kLanes);
        return rest;
    };
    return DecidePoints<true, kUnsignedMaxOf<kSet>, true>(drawsX, count, side, hits, forEachGroupY, restY);
}

// Paints the hit pixels of the square's first rows and columns red. Every pixel is written, the
// old value where there is no hit: a loop without branches, which the compiler turns into vector
// blends, the widest in the AVX-512 copy.
void PaintRows(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red)
{
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* const hit = hits + row * kSquarePixels;
        TPixel* const pixel = square + row * stride;
        for (int column = 0; column < columns; ++column)
            pixel[column] = hit[column] != 0 ? red : pixel[column];
    }
}

// The plotter's kernels for kSet, for its file to define its TPlotKernels object with.
template <TInstructionSet kSet>
consteval TPlotKernels PlotKernelsFor()
{
    constexpr bool kUnsignedMax = kUnsignedMaxOf<kSet>;
    return {
        .PlotPoints = DecideStoredPoints<true, kUnsignedMax, true>,
        .PlotDrawnPoints = PlotGeneratedPoints<kSet>,
        .CountInside = CountStoredPoints<kUnsignedMax, true>,
        .CountInsideInRange = CountStoredPoints<kUnsignedMax, false>,
        .PaintRows = PaintRows,
    };
}

} // namespace
