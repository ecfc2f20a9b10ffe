#include "MonteCarlo.h"

#include "Exceptions.h"
#include "PointPlot.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Points are drawn and plotted a block at a time: the draws stay in the first-level cache, and
// the canvas hears of the new points once a block rather than once a point.
constexpr std::int64_t kBlockPoints = 1024;

std::int64_t PlotRandomPoints(std::int32_t side, std::int32_t pointCount, TCanvas& canvas, TRandomSource& random)
{
    alignas(64) std::array<double, kBlockPoints> drawsX;
    alignas(64) std::array<double, kBlockPoints> drawsY;
    std::int64_t inside = 0;
    for (std::int64_t done = 0; done < pointCount; done += kBlockPoints) {
        const auto n = static_cast<std::size_t>(std::min(kBlockPoints, pointCount - done));
        const std::span xs(drawsX.data(), n);
        const std::span ys(drawsY.data(), n);
        random.DrawPoints(xs, ys);
        inside += PlotPoints(xs, ys, side, canvas.Bits(), canvas.Stride());
        canvas.Changed();
    }
    return inside;
}

} // namespace

void RunMonteCarlo(const QString& sideText, const QString& pointsText, TCanvas& canvas, TRandomSource& random,
                   const RunResultPlaces& results)
{
    random.Randomize();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
    const std::int32_t side = StrToInt(sideText);
    const std::int32_t pointCount = StrToInt(pointsText);
    canvas.Ellipse(kSquareLeft, kSquareTop, kSquareLeft + kSquareSize, kSquareTop + kSquareSize);

    std::int32_t insideCount = 0;
    if (pointCount > 0) {
        if (side == 0)
            RaiseInvalidOp(); // the first point's column would be 0 × 200 ÷ 0
        insideCount = static_cast<std::int32_t>(PlotRandomPoints(side, pointCount, canvas, random));
    }
    results.InCircle(IntToStr(insideCount));

    if (pointCount == 0)
        RaiseInvalidOp(); // 4 × 0 ÷ 0
    // 4 × count is exact in extended precision; the quotient is rounded there, then to double.
    const long double quotient = 4.0L * insideCount / pointCount;
    const double piEstimate = static_cast<double>(quotient);
    results.Estimate(FloatToStr(piEstimate));
}
