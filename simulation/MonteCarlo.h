#pragma once

#include "Graphics.h"
#include "InstructionSet.h"
#include "Random.h"
#include "WorkerPool.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Where a run writes its two results, each the moment it is known: the in-circle count first.
struct RunResultPlaces {
    std::function<void(const std::u16string&)> InCircle;
    std::function<void(const std::u16string&)> Estimate;
};

// Runs of this many points or more, two chunks, are spread over the worker threads. Waking the
// workers and being woken by them costs about 80 µs on a 2-core machine, two fifths of a chunk's
// run: the two ways break even at about a chunk and a half, and from two chunks on spreading saves
// a tenth and more.
inline constexpr std::int64_t kSpreadFromPoints = 2 * kChunkPoints;

// The threads a run may use: a run of at least SpreadFrom points is spread over the pool's
// threads; shorter runs, and every run on a pool of one thread, stay on the calling thread. The
// result is the same either way.
struct RunThreads {
    TWorkerPool& Pool;
    std::int64_t SpreadFrom = kSpreadFromPoints;
};

// One Monte Carlo run: reseeds the generator, clears the canvas, reads the side and the number of
// points, draws the reference circle, plots every point red while counting those in the quarter
// disc, then writes the count and the estimate 4 × count ÷ points. It returns only when the run is
// over; spread over threads, the calling thread paints the picture so far about every frame.
// Raises EConvertError for a text that is no integer, EInvalidOp for 0 ÷ 0 (a side of 0 with
// points to plot, or no points at all), and what the random source raises, EDrawOutOfRange for a
// draw outside [0, 1), before the count is written; what was drawn and written until then stays,
// the points before the faulty draw included, on any number of threads. The plotter's loops are
// the copies for `set`, which the processor must run: every set gives the same results.
void RunMonteCarlo(std::u16string_view sideText, std::u16string_view pointsText, TCanvas& canvas,
                   TRandomSource& random, const RunResultPlaces& results,
                   const RunThreads& threads = {DefaultWorkerPool()}, TInstructionSet set = ChosenInstructionSet());

// The estimate 4 × insideCount ÷ pointCount as the run writes it: the quotient in extended
// precision, rounded to 64 significant bits, then to double. pointCount != 0.
double PiEstimate(std::int32_t insideCount, std::int32_t pointCount);
