#include "MonteCarlo.h"

#include "Exceptions.h"
#include "Extended.h"
#include "PointPlot.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Points are drawn and plotted a block at a time, so that the draws stay in the first-level cache.
constexpr std::int64_t kBlockPoints = 1024;
// The hits are painted on the canvas, and the canvas hears of them, every this many points: a few
// thousand times a second, more often than any screen shows, while painting the 201 × 201 pixels
// costs a few microseconds each time.
constexpr std::int64_t kPaintPoints = 256 * kBlockPoints;

std::int64_t PlotRandomPoints(std::int32_t side, std::int32_t pointCount, TCanvas& canvas, TRandomSource& random)
{
    alignas(64) std::array<double, kBlockPoints> drawsX;
    alignas(64) std::array<double, kBlockPoints> drawsY;
    SquareHits hits;
    // Once every pixel of the square is red, a point changes nothing on the canvas: the rest of
    // the run only counts. A long run gets there after about 600 000 points.
    bool squareFull = false;
    std::int64_t inside = 0;
    for (std::int64_t done = 0; done < pointCount;) {
        const auto n = static_cast<std::size_t>(std::min(kBlockPoints, pointCount - done));
        const std::span xs(drawsX.data(), n);
        const std::span ys(drawsY.data(), n);
        random.DrawPoints(xs, ys);
        done += static_cast<std::int64_t>(n);
        const bool paintTime = done % kPaintPoints == 0 || done == pointCount;
        if (squareFull) {
            inside += CountInside(xs, ys, side);
        } else {
            inside += PlotPoints(xs, ys, side, hits);
            squareFull = hits.AllHit();
            if (squareFull || paintTime)
                PaintHits(hits, canvas);
        }
        // Also once the square is full: the owner may hold back a change that came within a
        // frame of the last one it showed, until it hears again.
        if (paintTime)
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
    results.Estimate(FloatToStr(PiEstimate(insideCount, pointCount)));
}

double PiEstimate(std::int32_t insideCount, std::int32_t pointCount)
{
    // 4 × count is exact; the quotient is rounded to 64 significant bits, then to double.
    return (Extended(std::int64_t{4} * insideCount) / Extended(pointCount)).ToDouble();
}
