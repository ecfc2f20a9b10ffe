#include "MonteCarlo.h"

#include "Exceptions.h"
#include "Extended.h"
#include "PointPlot.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

namespace {

// Points are drawn and plotted a block at a time, so that the draws stay in the first-level cache.
constexpr std::int64_t kBlockPoints = 1024;
// How often the interface thread brings the workers' picture to the canvas: about the refresh rate
// of a display.
constexpr auto kFrameInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

// A run's points, cut into chunks of kChunkPoints, the last one shorter.
struct RunPoints {
    std::int32_t Side = 0;
    std::int64_t Count = 0;

    std::uint64_t Chunks() const { return static_cast<std::uint64_t>((Count + kChunkPoints - 1) / kChunkPoints); }
    std::int64_t InChunk(std::uint64_t chunk) const
    {
        return std::min(kChunkPoints, Count - static_cast<std::int64_t>(chunk) * kChunkPoints);
    }
};

// Draws a chunk's points a block at a time and plots them into `hits` while stillPlotting() says
// so, then only counts them; returns how many lie inside. The program's own generator hands its
// y draws straight to the plotting, which then overlaps the drawing.
template <class StillPlotting>
std::int64_t DecideChunk(const TRandomSource& random, const RunPoints& points, std::uint64_t chunk, SquareHits& hits,
                         const StillPlotting& stillPlotting)
{
    alignas(64) std::array<double, kBlockPoints> drawsX;
    alignas(64) std::array<double, kBlockPoints> drawsY;
    const std::unique_ptr<TPointStream> stream = random.Chunk(chunk);
    TRandomStream* const generator = stream->OwnGenerator();
    const TDrawCheck check = generator != nullptr ? TDrawCheck::KnownInRange : TDrawCheck::Checked;
    const std::int64_t count = points.InChunk(chunk);
    std::int64_t inside = 0;
    for (std::int64_t done = 0; done < count; done += kBlockPoints) {
        const auto n = static_cast<std::size_t>(std::min(kBlockPoints, count - done));
        const std::span xs(drawsX.data(), n);
        const std::span ys(drawsY.data(), n);
        if (!stillPlotting()) {
            stream->DrawPoints(xs, ys);
            inside += CountInside(xs, ys, points.Side, check);
        } else if (generator != nullptr) {
            inside += PlotDrawnPoints(*generator, xs, points.Side, hits);
        } else {
            stream->DrawPoints(xs, ys);
            inside += PlotPoints(xs, ys, points.Side, hits);
        }
    }
    return inside;
}

// The run on the calling thread, chunk after chunk. The picture is painted after each chunk while
// it changes (every 262 144 points, a few thousand times a second, more often than any screen
// shows, while painting the 201 × 201 pixels costs a microsecond or two) and the canvas hears of it
// then; once every pixel of the square is red, a point changes nothing on the canvas and the rest
// of the run only counts. A long run gets there after about 600 000 points.
std::int64_t PlotOnThisThread(const TRandomSource& random, const RunPoints& points, TCanvas& canvas)
{
    SquareHits hits;
    std::int64_t inside = 0;
    for (std::uint64_t chunk = 0; chunk < points.Chunks(); ++chunk) {
        const bool wasFull = hits.AllHit();
        inside += DecideChunk(random, points, chunk, hits, [&] { return !hits.AllHit(); });
        if (!wasFull)
            PaintHits(hits, canvas);
        // Also once the square is full: the owner may hold back a change that came within a
        // frame of the last one it showed, until it hears again.
        canvas.Changed();
    }
    return inside;
}

// The run spread over the pool's threads. Each worker takes the next chunk in index order, plots
// into a table of its own and adds it to the shared one at the chunk's end, until the shared
// square is full; from then on every worker only counts. The count is the sum of the chunks'
// counts and the picture the union of their pixels, whichever thread took which chunk.
class SpreadRun {
public:
    SpreadRun(const TRandomSource& random, const RunPoints& points) : random_(random), points_(points) {}

    // One worker's part.
    void Work()
    {
        SquareHits own;
        for (;;) {
            const std::uint64_t chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= endChunk_.load(std::memory_order_relaxed))
                return;
            try {
                inside_.fetch_add(DecideChunk(random_, points_, chunk, own,
                                              [this] { return !squareFull_.load(std::memory_order_relaxed); }),
                                  std::memory_order_relaxed);
            } catch (...) {
                Fail(chunk, std::current_exception());
                return;
            }
            if (!squareFull_.load(std::memory_order_relaxed))
                Merge(own);
        }
    }

    // Called on the interface thread about every frame while the workers run: paints what they
    // have plotted since the last time and tells the canvas, also once nothing changes any more,
    // as a run on one thread does. If that throws, the workers stop at their chunks' ends.
    void Show(TCanvas& canvas)
    {
        try {
            PaintChanges(canvas);
            canvas.Changed();
        } catch (...) {
            Stop(0);
            throw;
        }
    }

    // Once the workers are done: the first failure by chunk, which is the one a run on one thread
    // meets; else the last of the picture and the count.
    std::int64_t Finish(TCanvas& canvas)
    {
        if (failure_)
            std::rethrow_exception(failure_);
        PaintChanges(canvas);
        canvas.Changed();
        return inside_.load();
    }

private:
    void Merge(const SquareHits& own)
    {
        std::lock_guard lock(mutex_);
        hits_.Add(own);
        changed_ = true;
        if (hits_.AllHit())
            squareFull_.store(true, std::memory_order_relaxed);
    }

    void PaintChanges(TCanvas& canvas)
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(changed_, false))
            PaintHits(hits_, canvas);
    }

    // Chunks before the failed one still finish, and may fail first.
    void Fail(std::uint64_t chunk, std::exception_ptr error)
    {
        std::lock_guard lock(mutex_);
        if (chunk < failedChunk_) {
            failedChunk_ = chunk;
            failure_ = std::move(error);
        }
        Stop(chunk);
    }

    // No chunk from `chunk` on is started.
    void Stop(std::uint64_t chunk)
    {
        std::uint64_t end = endChunk_.load(std::memory_order_relaxed);
        while (chunk < end && !endChunk_.compare_exchange_weak(end, chunk, std::memory_order_relaxed)) {
        }
    }

    const TRandomSource& random_;
    const RunPoints points_;
    std::atomic<std::uint64_t> nextChunk_{0};
    std::atomic<std::uint64_t> endChunk_{points_.Chunks()};
    std::atomic<std::int64_t> inside_{0};
    std::atomic<bool> squareFull_{false};

    std::mutex mutex_; // guards what follows
    SquareHits hits_;
    bool changed_ = false; // hits_ has pixels the canvas has not
    std::uint64_t failedChunk_ = std::numeric_limits<std::uint64_t>::max();
    std::exception_ptr failure_;
};

std::int64_t PlotOnWorkers(const TRandomSource& random, const RunPoints& points, TCanvas& canvas, TWorkerPool& pool)
{
    SpreadRun run(random, points);
    pool.Run([&](int) { run.Work(); }, kFrameInterval, [&] { run.Show(canvas); });
    return run.Finish(canvas);
}

std::int64_t PlotRandomPoints(std::int32_t side, std::int32_t pointCount, TCanvas& canvas, const TRandomSource& random,
                              const RunThreads& threads)
{
    const RunPoints points{side, pointCount};
    if (threads.Pool.Threads() > 1 && pointCount >= threads.SpreadFrom)
        return PlotOnWorkers(random, points, canvas, threads.Pool);
    return PlotOnThisThread(random, points, canvas);
}

} // namespace

void RunMonteCarlo(const QString& sideText, const QString& pointsText, TCanvas& canvas, TRandomSource& random,
                   const RunResultPlaces& results, const RunThreads& threads)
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
        insideCount = static_cast<std::int32_t>(PlotRandomPoints(side, pointCount, canvas, random, threads));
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
