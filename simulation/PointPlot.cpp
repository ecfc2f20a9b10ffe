#include "PointPlot.h"

#include "Exceptions.h"
#include "Extended.h"
#include "Random.h"
#include "RandomLanes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __FAST_MATH__
#error "PlotPoints' exactness argument needs IEEE arithmetic as written: build without -ffast-math"
#endif

// The lane vectors below never cross a call boundary, so the ABI note GCC gives for passing them by
// value does not apply: the helpers are always inlined, and casts between lane types use the
// builtin, not std::bit_cast, an ordinary function that an unoptimised build would call with
// AVX-512 registers its shared out-of-line copy does not expect.
#pragma GCC diagnostic ignored "-Wpsabi"

PlottedPoint PlotPointExact(double drawX, double drawY, std::int32_t side)
{
    for (const double draw : {drawX, drawY})
        if (!(draw >= 0.0 && draw < 1.0)) // NaN fails both
            RaiseDrawOutOfRange(draw);
    const Extended s(side); // exact
    // Stored as doubles: the extended product is rounded a second time, to 53 bits.
    const double x = (Extended(drawX) * s).ToDouble();
    const double y = (Extended(drawY) * s).ToDouble();
    const Extended sideSquared(std::int64_t{side} * side); // at most 2^62: exact in 64 bits

    const Extended column = Extended(x) * Extended(kSquareSize) / s + Extended(kSquareLeft);
    const Extended row = Extended(y) * Extended(kSquareSize) / s + Extended(kSquareTop);
    const Extended squares = Extended(x) * Extended(x) + Extended(y) * Extended(y);
    return {static_cast<int>(column.RoundToInteger()), static_cast<int>(row.RoundToInteger()),
            squares <= sideSquared};
}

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

constexpr int kLanes = 8;
using Doubles = double __attribute__((vector_size(8 * kLanes)));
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

// A group's y draws, one vector a step of eight points.
template <bool kPlot>
using GroupDraws = std::array<Doubles, kGroupVectors<kPlot>>;

// Where the loop below takes its y draws from. StoredDraws reads them from memory, beside the x
// draws. GeneratedDraws makes them with a stream's lanes the moment a group needs them: the
// marking writes to memory once a point, about as fast as the processor writes, and making the
// draws here puts the generator's arithmetic between those writes, where a block of draws made
// first would leave the two one after the other. Both hand the exact way the draws it needs in
// memory: those of the group just taken, or those of the points left after the whole groups.
class StoredDraws {
public:
    explicit StoredDraws(const double* draws) : draws_(draws) {}

    template <bool kPlot>
    [[gnu::always_inline]] GroupDraws<kPlot> Take()
    {
        GroupDraws<kPlot> group;
        for (std::size_t v = 0; v < kGroupVectors<kPlot>; ++v)
            group[v] = Load(draws_ + v * kLanes);
        draws_ += kGroup<kPlot>;
        return group;
    }
    template <bool kPlot>
    [[gnu::always_inline]] const double* Stored(const GroupDraws<kPlot>&) const
    {
        return draws_ - kGroup<kPlot>;
    }
    [[gnu::always_inline]] const double* Rest(std::size_t) const { return draws_; }

private:
    const double* draws_;
};

template <bool kConvertsInt64>
class GeneratedDraws {
public:
    // `stored` holds a group's draws.
    GeneratedDraws(const random_lanes::LaneState& state, double* stored) : lanes_(state), stored_(stored) {}

    template <bool kPlot>
    [[gnu::always_inline]] GroupDraws<kPlot> Take()
    {
        static_assert(kPlot, "made draws are plotted, never only counted");
        GroupDraws<kPlot> group;
        for (std::size_t v = 0; v < kGroupVectors<kPlot>; ++v)
            group[v] = lanes_.Next<kConvertsInt64>();
        return group;
    }
    template <bool kPlot>
    [[gnu::always_inline]] const double* Stored(const GroupDraws<kPlot>& group)
    {
        for (std::size_t v = 0; v < kGroupVectors<kPlot>; ++v)
            Store(stored_ + v * kLanes, group[v]);
        return stored_;
    }
    // The lanes step once for every eight points, as when the draws are stored: the draws of a
    // last step's lanes beyond `count` are dropped.
    [[gnu::always_inline]] const double* Rest(std::size_t count)
    {
        for (std::size_t done = 0; done < count; done += kLanes)
            Store(stored_ + done, lanes_.Next<kConvertsInt64>());
        return stored_;
    }

    [[gnu::always_inline]] void Save(random_lanes::LaneState& state) const { lanes_.Save(state); }

private:
    random_lanes::XoshiroLanes lanes_;
    // Outside the object: the lanes stay in registers only while nothing takes the address of the
    // object that holds them.
    double* stored_;
};

// The fast pass over one group: the points inside added to `inside` and, when plotting, the
// offsets in the table of the pixels hit written to `offsets`. Returns false, adding nothing, if a
// point is unsure. The tests are signs rather than comparisons: every margin is negative while its
// point is sure, so the AND of their bits keeps the sign bit exactly while all points are sure.
// (Vector comparisons would be split into lanes: GCC lowers them in these helpers, which are
// compiled for baseline x86-64, before inlining them into the AVX-512 and AVX2 copies.)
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

// The hits pointer is used only when plotting, and the draws' range is left unchecked only when
// counting. The y draws come from `drawsY`, a StoredDraws or GeneratedDraws.
template <bool kPlot, bool kUnsignedMax, bool kCheckRange, class YDraws>
[[gnu::always_inline]] inline std::int64_t DecidePoints(const double* drawsX, YDraws& drawsY, std::size_t count,
                                                        std::int32_t side, std::uint8_t* hits)
{
    alignas(64) std::int64_t offsets[kMarkLag][kGroup<true>];
    bool waiting[kMarkLag] = {};
    const auto markWaiting = [&] {
        for (std::size_t slot = 0; slot < kMarkLag; ++slot)
            if (std::exchange(waiting[slot], false))
                MarkGroup(offsets[slot], hits);
    };
    Words insideLanes{};
    std::int64_t inside = 0;
    const std::size_t whole = count - count % kGroup<kPlot>;
    for (std::size_t done = 0, slot = 0; done < whole; done += kGroup<kPlot>, slot = (slot + 1) % kMarkLag) {
        if (kPlot && std::exchange(waiting[slot], false))
            MarkGroup(offsets[slot], hits);
        const GroupDraws<kPlot> ys = drawsY.template Take<kPlot>();
        if (DecideGroupFast<kPlot, kUnsignedMax, kCheckRange>(drawsX + done, ys, offsets[slot], insideLanes)) {
            waiting[slot] = kPlot;
        } else {
            // The groups before it first, so that the table never lacks an earlier point's pixel.
            if constexpr (kPlot)
                markWaiting();
            inside += DecideExactly<kPlot>(drawsX + done, drawsY.template Stored<kPlot>(ys), kGroup<kPlot>, side, hits);
        }
    }
    if constexpr (kPlot)
        markWaiting();
    for (int lane = 0; lane < kLanes; ++lane)
        inside += insideLanes[lane];
    return inside + DecideExactly<kPlot>(drawsX + whole, drawsY.Rest(count - whole), count - whole, side, hits);
}

template <bool kPlot, bool kUnsignedMax, bool kCheckRange>
[[gnu::always_inline]] inline std::int64_t DecideStoredPoints(const double* drawsX, const double* drawsY,
                                                              std::size_t count, std::int32_t side, std::uint8_t* hits)
{
    StoredDraws ys(drawsY);
    return DecidePoints<kPlot, kUnsignedMax, kCheckRange>(drawsX, ys, count, side, hits);
}

// Plots `count` points whose x draws are stored at drawsX and whose y draws the stream's lanes
// make as they go.
template <TInstructionSet kSet, bool kUnsignedMax>
[[gnu::always_inline]] inline std::int64_t PlotGeneratedPoints(random_lanes::LaneState& state, const double* drawsX,
                                                               std::size_t count, std::int32_t side, std::uint8_t* hits)
{
    alignas(64) double stored[kGroup<true>];
    GeneratedDraws<random_lanes::ConvertsInt64(kSet)> ys(state, stored);
    const std::int64_t inside = DecidePoints<true, kUnsignedMax, true>(drawsX, ys, count, side, hits);
    ys.Save(state);
    return inside;
}

// One copy per instruction set.
#if defined(__x86_64__)
template <bool kPlot, bool kCheckRange>
[[gnu::target("arch=x86-64-v4")]] std::int64_t DecidePointsAvx512(const double* drawsX, const double* drawsY,
                                                                  std::size_t count, std::int32_t side,
                                                                  std::uint8_t* hits)
{
    return DecideStoredPoints<kPlot, true, kCheckRange>(drawsX, drawsY, count, side, hits);
}

template <bool kPlot, bool kCheckRange>
[[gnu::target("arch=x86-64-v3")]] std::int64_t DecidePointsAvx2(const double* drawsX, const double* drawsY,
                                                                std::size_t count, std::int32_t side,
                                                                std::uint8_t* hits)
{
    return DecideStoredPoints<kPlot, false, kCheckRange>(drawsX, drawsY, count, side, hits);
}

[[gnu::target("arch=x86-64-v4")]] std::int64_t PlotGeneratedAvx512(random_lanes::LaneState& state,
                                                                   const double* drawsX, std::size_t count,
                                                                   std::int32_t side, std::uint8_t* hits)
{
    return PlotGeneratedPoints<TInstructionSet::Avx512, true>(state, drawsX, count, side, hits);
}

[[gnu::target("arch=x86-64-v3")]] std::int64_t PlotGeneratedAvx2(random_lanes::LaneState& state, const double* drawsX,
                                                                 std::size_t count, std::int32_t side,
                                                                 std::uint8_t* hits)
{
    return PlotGeneratedPoints<TInstructionSet::Avx2, false>(state, drawsX, count, side, hits);
}
#endif

template <bool kPlot, bool kCheckRange>
std::int64_t DecidePointsBaseline(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                                  std::uint8_t* hits)
{
    return DecideStoredPoints<kPlot, false, kCheckRange>(drawsX, drawsY, count, side, hits);
}

std::int64_t PlotGeneratedBaseline(random_lanes::LaneState& state, const double* drawsX, std::size_t count,
                                   std::int32_t side, std::uint8_t* hits)
{
    return PlotGeneratedPoints<TInstructionSet::Baseline, false>(state, drawsX, count, side, hits);
}

using PlotGeneratedCopy = std::int64_t(random_lanes::LaneState&, const double*, std::size_t, std::int32_t,
                                       std::uint8_t*);

PlotGeneratedCopy* PlotGeneratedFor(TInstructionSet set)
{
#if defined(__x86_64__)
    return CopyFor<PlotGeneratedCopy>(set, PlotGeneratedAvx512, PlotGeneratedAvx2, PlotGeneratedBaseline);
#else
    return CopyFor<PlotGeneratedCopy>(set, PlotGeneratedBaseline);
#endif
}

using DecidePointsCopy = std::int64_t(const double*, const double*, std::size_t, std::int32_t, std::uint8_t*);

// Plotting always checks the draws' range: it keeps every write inside the table.
template <bool kPlot, bool kCheckRange = true>
DecidePointsCopy* DecidePointsFor(TInstructionSet set)
{
#if defined(__x86_64__)
    return CopyFor<DecidePointsCopy>(set, DecidePointsAvx512<kPlot, kCheckRange>, DecidePointsAvx2<kPlot, kCheckRange>,
                                     DecidePointsBaseline<kPlot, kCheckRange>);
#else
    return CopyFor<DecidePointsCopy>(set, DecidePointsBaseline<kPlot, kCheckRange>);
#endif
}

DecidePointsCopy* CountInsideFor(TInstructionSet set, TDrawCheck check)
{
    return check == TDrawCheck::Checked ? DecidePointsFor<false, true>(set) : DecidePointsFor<false, false>(set);
}

// Paints the hit pixels of the square's first rows and columns red. Every pixel is written, the
// old value where there is no hit: a loop without branches, which the compiler turns into vector
// blends, the widest in the AVX-512 copy.
[[gnu::always_inline]] inline void PaintRows(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows,
                                             TPixel red)
{
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* const hit = hits + row * kSquarePixels;
        TPixel* const pixel = square + row * stride;
        for (int column = 0; column < columns; ++column)
            pixel[column] = hit[column] != 0 ? red : pixel[column];
    }
}

#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v4")]] void PaintRowsAvx512(const std::uint8_t* hits, TPixel* square, int stride, int columns,
                                                       int rows, TPixel red)
{
    PaintRows(hits, square, stride, columns, rows, red);
}

[[gnu::target("arch=x86-64-v3")]] void PaintRowsAvx2(const std::uint8_t* hits, TPixel* square, int stride, int columns,
                                                     int rows, TPixel red)
{
    PaintRows(hits, square, stride, columns, rows, red);
}
#endif

void PaintRowsBaseline(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red)
{
    PaintRows(hits, square, stride, columns, rows, red);
}

using PaintRowsCopy = void(const std::uint8_t*, TPixel*, int, int, int, TPixel);

PaintRowsCopy* PaintRowsFor(TInstructionSet set)
{
#if defined(__x86_64__)
    return CopyFor<PaintRowsCopy>(set, PaintRowsAvx512, PaintRowsAvx2, PaintRowsBaseline);
#else
    return CopyFor<PaintRowsCopy>(set, PaintRowsBaseline);
#endif
}

} // namespace

bool SquareHits::AllHit()
{
    if (firstUnhit_ < Pixels.size() && Pixels[firstUnhit_] == 0)
        return false; // the common answer while the square fills
    // memchr reads a vector at a time: byte by byte, the table's 40 KB would cost about as much
    // as plotting 20 000 points.
    const auto* const unhit =
        static_cast<const std::uint8_t*>(std::memchr(Pixels.data() + firstUnhit_, 0, Pixels.size() - firstUnhit_));
    firstUnhit_ = unhit == nullptr ? Pixels.size() : static_cast<std::size_t>(unhit - Pixels.data());
    return unhit == nullptr;
}

std::int64_t PlotPointsWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                            std::int32_t side, SquareHits& hits)
{
    return DecidePointsFor<true>(set)(drawsX.data(), drawsY.data(), drawsX.size(), side, hits.Pixels.data());
}

std::int64_t CountInsideWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                             std::int32_t side, TDrawCheck check)
{
    return CountInsideFor(set, check)(drawsX.data(), drawsY.data(), drawsX.size(), side, nullptr);
}

std::int64_t PlotDrawnPointsWith(TInstructionSet set, TRandomStream& stream, std::span<double> drawsX,
                                 std::int32_t side, SquareHits& hits)
{
    stream.FillWith(set, drawsX);
    return PlotGeneratedFor(set)(stream.Lanes(), drawsX.data(), drawsX.size(), side, hits.Pixels.data());
}

std::int64_t PlotDrawnPoints(TRandomStream& stream, std::span<double> drawsX, std::int32_t side, SquareHits& hits)
{
    static PlotGeneratedCopy* const plot = PlotGeneratedFor(BestInstructionSet());
    stream.Fill(drawsX);
    return plot(stream.Lanes(), drawsX.data(), drawsX.size(), side, hits.Pixels.data());
}

std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        SquareHits& hits)
{
    static DecidePointsCopy* const plot = DecidePointsFor<true>(BestInstructionSet());
    return plot(drawsX.data(), drawsY.data(), drawsX.size(), side, hits.Pixels.data());
}

std::int64_t CountInside(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                         TDrawCheck check)
{
    static DecidePointsCopy* const checked = CountInsideFor(BestInstructionSet(), TDrawCheck::Checked);
    static DecidePointsCopy* const inRange = CountInsideFor(BestInstructionSet(), TDrawCheck::KnownInRange);
    return (check == TDrawCheck::Checked ? checked : inRange)(drawsX.data(), drawsY.data(), drawsX.size(), side,
                                                             nullptr);
}

void PaintHits(const SquareHits& hits, TCanvas& canvas)
{
    const TPixel red = ColorToPixel(clRed);
    const int columns = std::clamp(canvas.Width() - kSquareLeft, 0, kSquarePixels);
    const int rows = std::clamp(canvas.Height() - kSquareTop, 0, kSquarePixels);
    if (columns == 0 || rows == 0)
        return; // the square lies beyond the canvas, which may have no pixels at all, and no buffer
    static PaintRowsCopy* const paint = PaintRowsFor(BestInstructionSet());
    paint(hits.Pixels.data(), canvas.Bits() + kSquareTop * canvas.Stride() + kSquareLeft, canvas.Stride(), columns,
          rows, red);
}
