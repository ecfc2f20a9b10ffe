#pragma once

#include "Graphics.h"
#include "InstructionSet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class TRandomStream;

// The picture of a run: the points land in a 200 x 200 square whose top-left corner is at
// (50, 0) of the drawing area, and the reference circle is inscribed in that square.
inline constexpr int kSquareLeft = 50;
inline constexpr int kSquareTop = 0;
inline constexpr int kSquareSize = 200;

// Where a point is plotted and whether it lies in the quarter disc x² + y² <= side².
struct PlottedPoint {
    int Column = 0;
    int Row = 0;
    bool Inside = false;

    friend bool operator==(const PlottedPoint&, const PlottedPoint&) = default;
};

// One point, from its two draws, in extended precision (Extended: a 64-bit significand, rounding
// to nearest) exactly as the run is defined: the coordinates are the extended products draw × side
// rounded to double, the pixel is ((x × 200) ÷ side) + 50 and (y × 200) ÷ side rounded half to
// even, and the sum of squares is compared with the exact square of the side. side != 0.
// Raises EDrawOutOfRange for a draw outside [0, 1), the x draw first.
PlottedPoint PlotPointExact(double drawX, double drawY, std::int32_t side);

// The square's pixels: 200 × draw rounds to 0 … 200, so a point lands on one of 201 × 201.
inline constexpr int kSquarePixels = kSquareSize + 1;

// The pixels of the square that points have landed on, row by row, one byte a pixel: 1 once hit.
// Plotting marks these 40 KB, which stay in the first-level cache, instead of pixels scattered
// over the canvas's quarter megabyte; PaintHits brings the marks to the canvas.
class SquareHits {
public:
    std::array<std::uint8_t, kSquarePixels * kSquarePixels> Pixels{};

    // Whether every pixel has been hit. Marks are never taken back, so each call goes on from the
    // first pixel the last one found unhit: asked after every block, the table is still read
    // about once a run.
    bool AllHit();

private:
    std::size_t firstUnhit_ = 0;
};

// Marks the pixels of a block of points in `hits` and returns how many lie inside the quarter
// disc: the same pixels and count as PlotPointExact gives for each point's two draws, by a faster
// way. side != 0. A draw outside [0, 1) raises EDrawOutOfRange, as PlotPointExact does, for the
// first point that has one; the pixels of the points before it are marked, and nothing outside
// the table is ever written.
std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        SquareHits& hits);
// Draws `count` points from the program's generator in blocks of blockX.size(), each block the
// draws its DrawPoints gives for that many (the last block may be shorter), and plots them as
// PlotPoints plots those draws, by a faster way: from the integers the draws are made of, straight
// from the generator's lanes. blockX is room for a block's x outputs, and may be empty only when
// there are no points (std::invalid_argument). The stream is left where those DrawPoints leave it.
// side != 0.
std::int64_t PlotDrawnPoints(TRandomStream& stream, std::size_t count, std::span<std::uint64_t> blockX,
                             std::int32_t side, SquareHits& hits);

// Whether counting checks that the draws lie in [0, 1). Those of the program's own generator do by
// construction (its streams build every draw as a multiple of 2^-53 below 1), and need no check.
// Plotting always checks: it is what keeps every write inside the table.
enum class TDrawCheck { Checked, KnownInRange };

// How many of the points lie inside, as PlotPoints counts them, without marking anything: once
// every pixel of the square is hit, nothing is left to mark. Checked, draws outside [0, 1) raise
// as there.
std::int64_t CountInside(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                         TDrawCheck check = TDrawCheck::Checked);

// Draws `count` points from the program's generator in blocks as PlotDrawnPoints does, and counts
// those inside as CountInside counts their draws, by a faster way: from the integers the draws are
// made of, straight from the generator's lanes, with no draw made at all.
std::int64_t CountDrawnPoints(TRandomStream& stream, std::size_t count, std::span<std::uint64_t> blockX,
                              std::int32_t side);

// PlotPoints, PlotDrawnPoints, CountInside and CountDrawnPoints through their copies for the given
// instruction set, which the processor must run, for a run of that set's copies and for comparing
// the copies; and PaintHits. The functions above run the copies of the set chosen for the program
// (ChosenInstructionSet).
std::int64_t PlotPointsWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                            std::int32_t side, SquareHits& hits);
std::int64_t PlotDrawnPointsWith(TInstructionSet set, TRandomStream& stream, std::size_t count,
                                 std::span<std::uint64_t> blockX, std::int32_t side, SquareHits& hits);
std::int64_t CountInsideWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                             std::int32_t side, TDrawCheck check = TDrawCheck::Checked);
std::int64_t CountDrawnPointsWith(TInstructionSet set, TRandomStream& stream, std::size_t count,
                                  std::span<std::uint64_t> blockX, std::int32_t side);
// CountDrawnPoints' rule on given outputs: how many of the points whose draws are
// (output >> 11) · 2^-53 lie inside, the x draws' outputs in outputsX and the y draws' in outputsY
// (as long), decided by the outputs' integers alone, whatever the side; or nothing when a point
// lies too near the circle for them, and CountDrawnPoints would take the draws' way.
std::optional<std::int64_t> CountByOutputsWith(TInstructionSet set, std::span<const std::uint64_t> outputsX,
                                               std::span<const std::uint64_t> outputsY);
// PlotDrawnPoints' rule the same way: the count, with the points' pixels marked in `hits`; or
// nothing, with nothing marked, when a point lies too near the circle or a pixel's edge.
std::optional<std::int64_t> PlotByOutputsWith(TInstructionSet set, std::span<const std::uint64_t> outputsX,
                                              std::span<const std::uint64_t> outputsY, SquareHits& hits);

// Paints the hit pixels red on the canvas, at their places in the drawing area; those beyond the
// canvas's edges are dropped.
void PaintHitsWith(TInstructionSet set, const SquareHits& hits, TCanvas& canvas);
