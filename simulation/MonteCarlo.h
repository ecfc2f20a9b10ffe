#pragma once

#include "Graphics.h"
#include "Random.h"

#include <QString>

#include <cstdint>
#include <functional>

// Where a run writes its two results, each the moment it is known: the in-circle count first.
struct RunResultPlaces {
    std::function<void(const QString&)> InCircle;
    std::function<void(const QString&)> Estimate;
};

// One Monte Carlo run: reseeds the generator, clears the canvas, reads the side and the number of
// points, draws the reference circle, plots every point red while counting those in the quarter
// disc, then writes the count and the estimate 4 × count ÷ points.
// Raises EConvertError for a text that is no integer, and EInvalidOp for 0 ÷ 0 (a side of 0 with
// points to plot, or no points at all); what was drawn and written until then stays.
void RunMonteCarlo(const QString& sideText, const QString& pointsText, TCanvas& canvas, TRandomSource& random,
                   const RunResultPlaces& results);

// The estimate 4 × insideCount ÷ pointCount as the run writes it: the quotient in extended
// precision, rounded to 64 significant bits, then to double. pointCount != 0.
double PiEstimate(std::int32_t insideCount, std::int32_t pointCount);
