#pragma once

#include "InstructionSet.h"

#include <QRgb>

#include <cstdint>
#include <span>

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

// One point, from its two draws, in 80-bit extended precision (64-bit significand, rounding to
// nearest) exactly as the run is defined: the coordinates are the extended products draw × side
// rounded to double, the pixel is ((x × 200) ÷ side) + 50 and (y × 200) ÷ side rounded half to
// even, and the sum of squares is compared with the exact square of the side. side != 0.
PlottedPoint PlotPointExact(double drawX, double drawY, std::int32_t side);

// Plots a block of points red into the pixels of a canvas (row y at bits + y * stride) and
// returns how many lie inside the quarter disc: the same pixels and count as PlotPointExact gives
// for each point's two draws, by a faster way. Draws lie in [0, 1); side != 0.
std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        QRgb* bits, int stride);

// PlotPoints through its copy for the given instruction set, which the processor must run: for
// comparing the copies.
std::int64_t PlotPointsWith(TInstructionSet set, std::span<const double> drawsX, std::span<const double> drawsY,
                            std::int32_t side, QRgb* bits, int stride);
