#include "PointPlot.h"

#include <cfloat>
#include <cmath>

static_assert(sizeof(long double) > sizeof(double) && LDBL_MANT_DIG == 64,
              "the exact arithmetic needs the x87 80-bit extended type");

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

std::int64_t PlotPoints(std::span<const double> drawsX, std::span<const double> drawsY, std::int32_t side,
                        QRgb* bits, int stride)
{
    const QRgb red = qRgb(255, 0, 0);
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < drawsX.size(); ++i) {
        const PlottedPoint point = PlotPointExact(drawsX[i], drawsY[i], side);
        bits[point.Row * stride + point.Column] = red;
        inside += point.Inside;
    }
    return inside;
}
