/*
 * Turns pairs of random draws into marked pixels of a square and a count of the points inside the
 * quarter disc, then paints the marked pixels red. PlotPointExact works out one point in extended
 * precision; the functions ending in With hand whole spans to the loops that kPlotKernels holds
 * for an instruction set. Plotting only marks a SquareHits table, and the canvas changes when
 * PaintHitsWith copies the marks over. AllHit tells a caller when further plotting can no longer
 * change the picture.
 */
#include "PointPlot.h"

#include "Exceptions.h"
#include "Extended.h"
#include "PointPlotKernels.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

// Decides one point: its pixel and whether it is inside. A negative side gives the same answer as
// its positive twin, as the signs cancel: with side -10 and a draw of 0.5, x is -5, and -5 ×
// kSquareSize ÷ -10 is half the square, as for side 10.
PlottedPoint PlotPointExact(double drawX, double drawY, std::int32_t side)
{
    for (const double draw : {drawX, drawY})
        if (!(draw >= 0.0 && draw < 1.0)) // NaN fails both
            RaiseDrawOutOfRange(draw);
    const Extended s(side); // exact
    // Stored as doubles: the extended product is rounded a second time, to 53 bits.
    const double x = (Extended(drawX) * s).ToDouble();
    // The second rounding can decide a point on the rim. Draws 0.6 and 0.8 with side 10 round to
    // exactly 6 and 8, and 36 + 64 <= 100 counts as inside; the unrounded products would sum to
    // slightly more than 100.
    const double y = (Extended(drawY) * s).ToDouble();
    // Widened before multiplying, since a 32-bit product would overflow from a side of 46341 on.
    const Extended sideSquared(std::int64_t{side} * side); // at most 2^62: exact in 64 bits

    // Each operation rounds, so multiplying before dividing is part of the result: another order
    // could move a point to the next pixel.
    const Extended column = Extended(x) * Extended(kSquareSize) / s + Extended(kSquareLeft);
    const Extended row = Extended(y) * Extended(kSquareSize) / s + Extended(kSquareTop);
    const Extended squares = Extended(x) * Extended(x) + Extended(y) * Extended(y);
    return {static_cast<int>(column.RoundToInteger()), static_cast<int>(row.RoundToInteger()),
            squares <= sideSquared};
}

namespace {

// The plotter's loops for each instruction set.
constexpr TKernelTable<TPlotKernels> kPlotKernels{
    {TInstructionSet::Baseline, &kBaselinePlotKernels},
#if defined(__x86_64__)
    {TInstructionSet::Avx2, &kAvx2PlotKernels},
    {TInstructionSet::Avx512, &kAvx512PlotKernels},
#elif defined(__arm__)
    {TInstructionSet::Neon, &kNeonPlotKernels},
#endif
};

} // namespace

// Pixels before firstUnhit_ have been found hit and are not looked at again, so a table must not
// be cleared between calls. With pixels 0 to 4 hit and 5 not, firstUnhit_ stays at 5 until that
// pixel is hit, and the search then goes on from there. Once all are hit, the search covers zero
// bytes and the answer stays true.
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
    // Only drawsX's length is passed on: drawsY must hold at least as many draws.
    return kPlotKernels.For(set).PlotDraws(drawsX.data(), drawsY.data(), drawsX.size(), side, hits.Pixels.data());
}

std::int64_t CountInsideWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                             std::int32_t side, TDrawCheck check)
{
    const TPlotKernels& kernels = kPlotKernels.For(set);
    // Both loops take the same arguments, so the check is chosen once for the whole span and not
    // per point.
    return (check == TDrawCheck::Checked ? kernels.CountDraws : kernels.CountDrawsInRange)(
        drawsX.data(), drawsY.data(), drawsX.size(), side);
}

namespace {

// The points of a block: blockX's size, and none only where there are no points, which would
// otherwise never end.
std::size_t BlockPoints(std::size_t count, std::span<const std::uint64_t> blockX)
{
    if (blockX.empty() && count != 0)
        throw std::invalid_argument("no room for a block of points");
    return blockX.size();
}

} // namespace

std::int64_t PlotDrawnPointsWith(TInstructionSet set, TRandomStream& stream, std::size_t count,
                                 std::span<std::uint64_t> blockX, std::int32_t side, SquareHits& hits)
{
    // count may exceed the block: blockX is working room that limits how many points are handled
    // at once, not how many are drawn.
    return kPlotKernels.For(set).PlotGenerated(stream, blockX.data(), BlockPoints(count, blockX), count, side,
                                               hits.Pixels.data());
}

std::int64_t CountDrawnPointsWith(TInstructionSet set, TRandomStream& stream, std::size_t count,
                                  std::span<std::uint64_t> blockX, std::int32_t side)
{
    return kPlotKernels.For(set).CountGenerated(stream, blockX.data(), BlockPoints(count, blockX), count, side);
}

std::optional<std::int64_t> CountByOutputsWith(TInstructionSet set, std::span<const std::uint64_t> outputsX,
                                               std::span<const std::uint64_t> outputsY)
{
    const std::int64_t inside = kPlotKernels.For(set).CountOutputs(outputsX.data(), outputsY.data(), outputsX.size());
    // kUndecided is a marker and not a count; turned into nullopt, it cannot be added to a total
    // by mistake.
    if (inside == kUndecided)
        return std::nullopt;
    return inside;
}

std::optional<std::int64_t> PlotByOutputsWith(TInstructionSet set, std::span<const std::uint64_t> outputsX,
                                              std::span<const std::uint64_t> outputsY, SquareHits& hits)
{
    // Plotted into a table of its own, so that an undecided block leaves the caller's hits as they
    // were.
    SquareHits plotted;
    const std::int64_t inside =
        kPlotKernels.For(set).PlotOutputs(outputsX.data(), outputsY.data(), outputsX.size(), plotted.Pixels.data());
    if (inside == kUndecided)
        return std::nullopt;
    // Merged with OR, which keeps the pixels hit earlier.
    for (std::size_t pixel = 0; pixel < hits.Pixels.size(); ++pixel)
        hits.Pixels[pixel] |= plotted.Pixels[pixel];
    return inside;
}

void PaintHitsWith(TInstructionSet set, const SquareHits& hits, TCanvas& canvas)
{
    const TPixel red = ColorToPixel(clRed);
    // A canvas that ends inside the square gets only the part that fits: a width of kSquareLeft +
    // 50 gives 50 columns, and one below kSquareLeft gives 0 instead of a negative number.
    const int columns = std::clamp(canvas.Width() - kSquareLeft, 0, kSquarePixels);
    const int rows = std::clamp(canvas.Height() - kSquareTop, 0, kSquarePixels);
    if (columns == 0 || rows == 0)
        return; // the square lies beyond the canvas, which may have no pixels at all, and no buffer
    kPlotKernels.For(set).PaintRows(hits.Pixels.data(), canvas.Bits() + kSquareTop * canvas.Stride() + kSquareLeft,
                                    canvas.Stride(), columns, rows, red);
}

// This function and the three after it differ from their With forms only in asking
// ChosenInstructionSet() for the set at each call.
std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        SquareHits& hits)
{
    return PlotPointsWith(ChosenInstructionSet(), drawsX, drawsY, side, hits);
}

std::int64_t CountInside(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                         TDrawCheck check)
{
    return CountInsideWith(ChosenInstructionSet(), drawsX, drawsY, side, check);
}

std::int64_t PlotDrawnPoints(TRandomStream& stream, std::size_t count, std::span<std::uint64_t> blockX,
                             std::int32_t side, SquareHits& hits)
{
    return PlotDrawnPointsWith(ChosenInstructionSet(), stream, count, blockX, side, hits);
}

std::int64_t CountDrawnPoints(TRandomStream& stream, std::size_t count, std::span<std::uint64_t> blockX,
                              std::int32_t side)
{
    return CountDrawnPointsWith(ChosenInstructionSet(), stream, count, blockX, side);
}
