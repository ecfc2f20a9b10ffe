#include "PointPlot.h"

#include <cfloat>
#include <cmath>
#include <cstring>

static_assert(sizeof(long double) > sizeof(double) && LDBL_MANT_DIG == 64,
              "the exact arithmetic needs the x87 80-bit extended type");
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
    const long double s = side; // exact
    // Stored as doubles: the extended product is rounded a second time, to 53 bits.
    const double x = static_cast<double>(drawX * s);
    const double y = static_cast<double>(drawY * s);
    const std::int64_t sideSquared = std::int64_t{side} * side; // at most 2^62: exact in 64 bits

    // lrint rounds in the current mode, to nearest with halves to the even neighbour.
    const long double column = static_cast<long double>(x) * kSquareSize / s + kSquareLeft;
    const long double row = static_cast<long double>(y) * kSquareSize / s + kSquareTop;
    const long double squares = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    return {static_cast<int>(std::lrint(column)), static_cast<int>(std::lrint(row)),
            squares <= static_cast<long double>(sideSquared)};
}

// PlotPoints decides almost every point in double arithmetic, from the draws alone, and leaves to
// PlotPointExact the few that lie too close to a pixel half or to the circle for that to be safe.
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
// The fast path takes an integer R near c = 200·d (as computed: within 2^-46 of it, fused or not)
// and certifies it: (c - R)² < (1/2 - 2^-30)² gives |200·d - R| < 1/2 - 2^-30 + 2^-45, so the
// exact column lies within 1/2 - 2^-31 of R + 50 and rounds to it, halves being out of reach.
// The same holds for the row.
//
// The circle. The exact test is S <= s² with S = x² + y² rounded twice to 64 bits:
// |S/s² - (dx² + dy²)| <= 2·((1 + 2^-52)² - 1 + 2^-62) < 2^-49.9. The fast gap g = dx² + dy² - 1,
// rounded at most three times (fewer if fused) by at most 2^-52 each, is within 2^-50.4 of
// dx² + dy² - 1. So g and S/s² - 1 differ by < 2^-48.9, and g² > 2^-80, that is |g| > 2^-40,
// certifies that they have the same sign: inside exactly when g < 0.
//
// Every test is a sign (of (c - R)² - K, of 2^-80 - g²): the sign bits of all of them are ANDed,
// and a point is sure when the result is negative. A random point is unsure with probability
// about 2^-28 (a band of 2^-29 per coordinate), so a group of points with an unsure one is simply
// plotted the exact way, as a whole.
//
// Nothing here depends on the side: the draws alone decide every sure point.
namespace {

constexpr int kLanes = 8;
using Doubles = double __attribute__((vector_size(8 * kLanes)));
using Words = std::int64_t __attribute__((vector_size(8 * kLanes)));
using Offsets = std::int32_t __attribute__((vector_size(4 * kLanes)));

// Points decided together: all plotted the fast way, or all exactly.
constexpr std::size_t kGroupVectors = 4;
constexpr std::size_t kGroup = kGroupVectors * kLanes;

// A coordinate is sure while its offset from its rounded value squares below (1/2 - 2^-30)²
// (rounded here: the bound moves by 2^-54), and the point's gap to the circle squares above
// (2^-40)². The bounds the margins must beat are 2^-43 and 2^-48.9 (above).
constexpr double kHalfBand = 0x1.0p-30;
constexpr double kSureOffSquared = (0.5 - kHalfBand) * (0.5 - kHalfBand);
constexpr double kCircleBand = 0x1.0p-40;

[[gnu::always_inline]] inline Doubles Load(const double* from)
{
    Doubles v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Words Bits(Doubles v)
{
    return __builtin_bit_cast(Words, v);
}

// Round to nearest, halves to even, for |v| < 2^51: adding 1.5·2^52 leaves no fraction bits, so
// the addition itself rounds v in the current mode; subtracting again is exact.
[[gnu::always_inline]] inline Doubles RoundHalfEven(Doubles v)
{
    constexpr double kShifter = 0x1.8p52;
    return (v + kShifter) - kShifter;
}

[[gnu::always_inline]] inline std::int64_t AndOfLanes(Words v)
{
    using Half = std::int64_t __attribute__((vector_size(4 * kLanes)));
    using Quarter = std::int64_t __attribute__((vector_size(2 * kLanes)));
    const Half half = __builtin_shufflevector(v, v, 0, 1, 2, 3) & __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const Quarter quarter = __builtin_shufflevector(half, half, 0, 1) & __builtin_shufflevector(half, half, 2, 3);
    return quarter[0] & quarter[1];
}

// The fast pass over one group: the pixel of every point as an offset from the square's top-left
// pixel, and the points inside added to `inside`. Returns false, adding nothing, if a point is
// unsure. The tests are signs rather than comparisons: every margin is negative while its point
// is sure, so the AND of their bits keeps the sign bit exactly while all points are sure. (Vector
// comparisons would be split into lanes: GCC lowers them in these helpers, which are compiled for
// baseline x86-64, before inlining them into the AVX-512 and AVX2 copies.)
[[gnu::always_inline]] inline bool PlotGroupFast(const double* drawsX, const double* drawsY, double stride,
                                                 std::int32_t* offsets, Words& inside)
{
    Words sure = ~Words{};
    Words groupInside{};
    for (std::size_t v = 0; v < kGroupVectors; ++v) {
        const Doubles dx = Load(drawsX + v * kLanes);
        const Doubles dy = Load(drawsY + v * kLanes);
        const Doubles column = dx * double{kSquareSize};
        const Doubles row = dy * double{kSquareSize};
        const Doubles columnRounded = RoundHalfEven(column);
        const Doubles rowRounded = RoundHalfEven(row);
        const Doubles columnOff = column - columnRounded;
        const Doubles rowOff = row - rowRounded;
        const Doubles columnMargin = columnOff * columnOff - kSureOffSquared;
        const Doubles rowMargin = rowOff * rowOff - kSureOffSquared;
        const Doubles circleGap = dx * dx + dy * dy - 1.0;
        const Doubles circleMargin = kCircleBand * kCircleBand - circleGap * circleGap;
        sure &= Bits(columnMargin) & Bits(rowMargin) & Bits(circleMargin);
        groupInside -= Bits(circleGap) >> 63; // -1 where the gap is negative: inside
        const Offsets offset = __builtin_convertvector(rowRounded * stride + columnRounded, Offsets);
        std::memcpy(offsets + v * kLanes, &offset, sizeof offset);
    }
    if (AndOfLanes(sure) >= 0)
        return false;
    inside += groupInside;
    return true;
}

std::int64_t PlotPointsExact(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                             QRgb* bits, int stride)
{
    const QRgb red = qRgb(255, 0, 0);
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PlottedPoint point = PlotPointExact(drawsX[i], drawsY[i], side);
        bits[point.Row * stride + point.Column] = red;
        inside += point.Inside;
    }
    return inside;
}

// Each group's pixels are set right after it is computed, straight from the registers, so that the
// stores, one a point and the run's largest cost after the draws, go on while the next group is
// computed. (A separate pass over stored offsets is slower, and AVX-512 scatters slower still.)
[[gnu::always_inline]] inline std::int64_t PlotPointsFast(const double* drawsX, const double* drawsY,
                                                          std::size_t count, std::int32_t side, QRgb* bits,
                                                          int stride)
{
    const QRgb red = qRgb(255, 0, 0);
    QRgb* const square = bits + kSquareTop * stride + kSquareLeft;
    alignas(64) std::int32_t offsets[kGroup];
    Words insideLanes{};
    std::int64_t inside = 0;
    const std::size_t whole = count - count % kGroup;
    for (std::size_t done = 0; done < whole; done += kGroup) {
        if (PlotGroupFast(drawsX + done, drawsY + done, stride, offsets, insideLanes)) {
            for (std::size_t i = 0; i < kGroup; i += 2) {
                std::uint64_t pair;
                std::memcpy(&pair, offsets + i, sizeof pair);
                square[static_cast<std::int32_t>(pair)] = red;
                square[static_cast<std::int32_t>(pair >> 32)] = red;
            }
        } else {
            inside += PlotPointsExact(drawsX + done, drawsY + done, kGroup, side, bits, stride);
        }
    }
    for (int lane = 0; lane < kLanes; ++lane)
        inside += insideLanes[lane];
    return inside + PlotPointsExact(drawsX + whole, drawsY + whole, count - whole, side, bits, stride);
}

// One copy per instruction set.
[[gnu::target("arch=x86-64-v4")]] std::int64_t PlotPointsAvx512(const double* drawsX, const double* drawsY,
                                                                std::size_t count, std::int32_t side, QRgb* bits,
                                                                int stride)
{
    return PlotPointsFast(drawsX, drawsY, count, side, bits, stride);
}

[[gnu::target("arch=x86-64-v3")]] std::int64_t PlotPointsAvx2(const double* drawsX, const double* drawsY,
                                                              std::size_t count, std::int32_t side, QRgb* bits,
                                                              int stride)
{
    return PlotPointsFast(drawsX, drawsY, count, side, bits, stride);
}

std::int64_t PlotPointsBaseline(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                                QRgb* bits, int stride)
{
    return PlotPointsFast(drawsX, drawsY, count, side, bits, stride);
}

using PlotPointsCopy = std::int64_t(const double*, const double*, std::size_t, std::int32_t, QRgb*, int);

PlotPointsCopy* PlotPointsFor(TInstructionSet set)
{
    return CopyFor<PlotPointsCopy>(set, PlotPointsAvx512, PlotPointsAvx2, PlotPointsBaseline);
}

} // namespace

std::int64_t PlotPointsWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                            std::int32_t side, QRgb* bits, int stride)
{
    return PlotPointsFor(set)(drawsX.data(), drawsY.data(), drawsX.size(), side, bits, stride);
}

std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        QRgb* bits, int stride)
{
    static PlotPointsCopy* const plot = PlotPointsFor(BestInstructionSet());
    return plot(drawsX.data(), drawsY.data(), drawsX.size(), side, bits, stride);
}
