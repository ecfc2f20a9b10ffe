#include "MonteCarlo.h"

#include "Exceptions.h"
#include "Extended.h"
#include "FloatingPoint.h"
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
#include <variant>
#include <vector>

namespace {

// Points are drawn and plotted a block at a time, so that the draws stay in the first-level cache.
constexpr std::int64_t kBlockPoints = 1024;

// A run's points, cut into chunks of kChunkPoints, the last one shorter, and the instruction set
// whose copies of the plotter's loops decide them.
struct RunPoints {
    std::int32_t Side = 0;
    std::int64_t Count = 0;
    TInstructionSet Set = TInstructionSet::Baseline;

    std::uint64_t Chunks() const { return static_cast<std::uint64_t>((Count + kChunkPoints - 1) / kChunkPoints); }
    std::int64_t InChunk(std::uint64_t chunk) const
    {
        return std::min(kChunkPoints, Count - static_cast<std::int64_t>(chunk) * kChunkPoints);
    }
};

// A block of points plotted and counted, and points counted alone, from either kind of chunk: the
// program's own generator plots and counts its points from the integers the draws would be made
// of, straight from its lanes, and counts all that are left in one call; another stream's draws
// are stored and checked, a block at a time.
std::int64_t PlotBlock(TRandomStream& stream, std::size_t points, const RunPoints& run, SquareHits& hits)
{
    alignas(64) std::array<std::uint64_t, kBlockPoints> blockX;
    return PlotDrawnPointsWith(run.Set, stream, points, blockX, run.Side, hits);
}

std::int64_t PlotBlock(TPointStream& stream, std::size_t points, const RunPoints& run, SquareHits& hits)
{
    alignas(64) std::array<double, kBlockPoints> drawsX;
    alignas(64) std::array<double, kBlockPoints> drawsY;
    const std::span xs(drawsX.data(), points);
    const std::span ys(drawsY.data(), points);
    stream.DrawPoints(xs, ys);
    return PlotPointsWith(run.Set, xs, ys, run.Side, hits);
}

std::int64_t CountPoints(TRandomStream& stream, std::size_t points, const RunPoints& run)
{
    alignas(64) std::array<std::uint64_t, kBlockPoints> blockX;
    return CountDrawnPointsWith(run.Set, stream, points, blockX, run.Side);
}

std::int64_t CountPoints(TPointStream& stream, std::size_t points, const RunPoints& run)
{
    alignas(64) std::array<double, kBlockPoints> drawsX;
    alignas(64) std::array<double, kBlockPoints> drawsY;
    std::int64_t inside = 0;
    for (std::size_t done = 0; done < points; done += kBlockPoints) {
        const std::size_t n = std::min<std::size_t>(kBlockPoints, points - done);
        const std::span xs(drawsX.data(), n);
        const std::span ys(drawsY.data(), n);
        stream.DrawPoints(xs, ys);
        inside += CountInsideWith(run.Set, xs, ys, run.Side, TDrawCheck::Checked);
    }
    return inside;
}

// Draws a chunk's points from its stream a block at a time and plots them into `hits` while
// stillPlotting() says so, then only counts the rest; returns how many lie inside. A faulty draw
// leaves the pixels of the points before it marked.
template <class Stream, class StillPlotting>
std::int64_t DecideChunkFrom(Stream& stream, std::int64_t count, const RunPoints& run, SquareHits& hits,
                             const StillPlotting& stillPlotting)
{
    const TDefaultFloatingPoint floatingPoint;
    std::int64_t inside = 0;
    std::int64_t done = 0;
    for (; done < count && stillPlotting(); done += kBlockPoints)
        inside += PlotBlock(stream, static_cast<std::size_t>(std::min(kBlockPoints, count - done)), run, hits);
    if (done < count)
        inside += CountPoints(stream, static_cast<std::size_t>(count - done), run);
    return inside;
}

// A chunk's points from the stream the source gives for it, whichever kind it is.
template <class StillPlotting>
std::int64_t DecideChunk(const TRandomSource& random, const RunPoints& points, std::uint64_t chunk, SquareHits& hits,
                         const StillPlotting& stillPlotting)
{
    TChunkDraws draws = random.Chunk(chunk);
    const std::int64_t count = points.InChunk(chunk);
    if (auto* const own = std::get_if<TRandomStream>(&draws))
        return DecideChunkFrom(*own, count, points, hits, stillPlotting);
    return DecideChunkFrom(*std::get<std::unique_ptr<TPointStream>>(draws), count, points, hits, stillPlotting);
}

// The run on the calling thread, chunk after chunk. The picture is painted after each chunk while
// it changes (every 262 144 points, a few thousand times a second, more often than any screen
// shows, while painting the 201 × 201 pixels costs a microsecond or two) and the canvas hears of it
// then; once every pixel of the square is red, a point changes nothing on the canvas and the rest
// of the run only counts. A long run gets there after about 600 000 points. A failure shows the
// points plotted before it.
std::int64_t PlotOnThisThread(const TRandomSource& random, const RunPoints& points, TCanvas& canvas)
{
    SquareHits hits;
    std::int64_t inside = 0;
    for (std::uint64_t chunk = 0; chunk < points.Chunks(); ++chunk) {
        const bool wasFull = hits.AllHit();
        try {
            inside += DecideChunk(random, points, chunk, hits, [&] { return !hits.AllHit(); });
        } catch (...) {
            PaintHitsWith(points.Set, hits, canvas);
            canvas.Changed();
            throw;
        }
        if (!wasFull)
            PaintHitsWith(points.Set, hits, canvas);
        // Also once the square is full: the owner may hold back a change that came within a
        // frame of the last one it showed, until it hears again.
        canvas.Changed();
    }
    return inside;
}

// The square's pixels with the first chunk that hit each: the picture of a run that ends before a
// chunk is the pixels hit by the chunks before it. A run has at most 8192 chunks.
class FirstHits {
public:
    static constexpr std::uint16_t kNever = std::numeric_limits<std::uint16_t>::max();

    FirstHits() { chunks_.fill(kNever); }

    void Add(const SquareHits& hits, std::uint64_t chunk)
    {
        const auto index = static_cast<std::uint16_t>(chunk);
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            chunks_[i] = std::min(chunks_[i], hits.Pixels[i] != 0 ? index : kNever);
    }

    // The pixels hit by the chunks before `end`.
    void Before(std::uint64_t end, SquareHits& hits) const
    {
        const auto limit = static_cast<std::uint16_t>(std::min<std::uint64_t>(end, kNever));
        for (std::size_t i = 0; i < chunks_.size(); ++i)
            hits.Pixels[i] = chunks_[i] < limit ? 1 : 0;
    }

    // Whether the chunks before `end` have hit every pixel. A pixel's first chunk only ever comes
    // earlier and `end` only ever grows, so each call goes on from the first pixel the last one
    // found unhit.
    bool FullBefore(std::uint64_t end)
    {
        while (firstUnhit_ < chunks_.size() && chunks_[firstUnhit_] < end)
            ++firstUnhit_;
        return firstUnhit_ == chunks_.size();
    }

private:
    std::array<std::uint16_t, kSquarePixels * kSquarePixels> chunks_;
    std::size_t firstUnhit_ = 0;
};

// The run spread over the pool's threads. Each worker takes the next chunk in index order and
// plots it into a table of its own, which goes into the shared one, with the chunk's index, at
// the chunk's end. The count is the sum of the chunks' counts and the picture is the pixels of the
// chunks done, whichever thread took which chunk; on the screen, only those of the chunks done
// without a gap from the first, which any end of the run keeps. A failure in chunk k leaves the
// picture a run on one thread leaves: the chunks before k and the points of k before the faulty
// draw. Once the chunks without a gap from the first have hit every pixel, no ending can change
// the picture, and every worker only counts.
class SpreadRun {
public:
    SpreadRun(const TRandomSource& random, const RunPoints& points)
        : random_(random), points_(points), done_(static_cast<std::size_t>(points.Chunks()), false)
    {
    }

    // One worker's part.
    void Work()
    {
        SquareHits own;
        for (;;) {
            const std::uint64_t chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= endChunk_.load(std::memory_order_relaxed))
                return;
            own.Pixels.fill(0);
            try {
                inside_.fetch_add(DecideChunk(random_, points_, chunk, own,
                                              [this] { return !squareFull_.load(std::memory_order_relaxed); }),
                                  std::memory_order_relaxed);
            } catch (...) {
                Fail(chunk, own, std::current_exception());
                return;
            }
            Complete(chunk, own);
        }
    }

    // Called on the interface thread about every frame while the workers run: paints what the
    // chunks without a gap have plotted since the last time and tells the canvas, also once
    // nothing changes any more, as a run on one thread does. If that throws, the workers stop at
    // their chunks' ends.
    void Show(TCanvas& canvas)
    {
        try {
            std::unique_lock lock(mutex_);
            if (std::exchange(changed_, false)) {
                first_.Before(shownEnd_, painted_);
                lock.unlock();
                PaintHitsWith(points_.Set, painted_, canvas);
            }
            canvas.Changed();
        } catch (...) {
            Stop(0);
            throw;
        }
    }

    // Once the workers are done: the picture up to the first failure by chunk, which is the one a
    // run on one thread meets, and that failure; else the whole picture and the count.
    std::int64_t Finish(TCanvas& canvas)
    {
        first_.Before(failure_ ? failedChunk_ + 1 : points_.Chunks(), painted_);
        PaintHitsWith(points_.Set, painted_, canvas);
        canvas.Changed();
        if (failure_)
            std::rethrow_exception(failure_);
        return inside_.load();
    }

private:
    void Complete(std::uint64_t chunk, const SquareHits& own)
    {
        std::lock_guard lock(mutex_);
        if (!squareFull_.load(std::memory_order_relaxed))
            first_.Add(own, chunk);
        // A run has at most 8192 chunks: their indices fit any machine's size_t.
        done_[static_cast<std::size_t>(chunk)] = true;
        const std::uint64_t oldEnd = shownEnd_;
        while (shownEnd_ < done_.size() && done_[static_cast<std::size_t>(shownEnd_)])
            ++shownEnd_;
        if (shownEnd_ != oldEnd) {
            changed_ = true;
            if (first_.FullBefore(shownEnd_))
                squareFull_.store(true, std::memory_order_relaxed);
        }
    }

    // Chunks before the failed one still finish, and may fail first.
    void Fail(std::uint64_t chunk, const SquareHits& own, std::exception_ptr error)
    {
        std::lock_guard lock(mutex_);
        first_.Add(own, chunk);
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
    SquareHits painted_; // the interface thread's

    std::mutex mutex_; // guards what follows
    FirstHits first_;
    std::vector<bool> done_;
    std::uint64_t shownEnd_ = 0; // the chunks before it are all done
    bool changed_ = false;       // shownEnd_ has moved since the last paint
    std::uint64_t failedChunk_ = std::numeric_limits<std::uint64_t>::max();
    std::exception_ptr failure_;
};

std::int64_t PlotOnWorkers(const TRandomSource& random, const RunPoints& points, TCanvas& canvas, TWorkerPool& pool)
{
    SpreadRun run(random, points);
    // The interface thread brings the workers' picture to the canvas once a display's frame.
    pool.Run([&](int) { run.Work(); }, kFrameInterval, [&] { run.Show(canvas); });
    return run.Finish(canvas);
}

std::int64_t PlotRandomPoints(std::int32_t side, std::int32_t pointCount, TCanvas& canvas, const TRandomSource& random,
                              const RunThreads& threads, TInstructionSet set)
{
    const RunPoints points{side, pointCount, set};
    if (threads.Pool.Threads() > 1 && pointCount >= threads.SpreadFrom)
        return PlotOnWorkers(random, points, canvas, threads.Pool);
    return PlotOnThisThread(random, points, canvas);
}

} // namespace

void RunMonteCarlo(std::u16string_view sideText, std::u16string_view pointsText, TCanvas& canvas,
                   TRandomSource& random, const RunResultPlaces& results, const RunThreads& threads,
                   TInstructionSet set)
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
        insideCount = static_cast<std::int32_t>(PlotRandomPoints(side, pointCount, canvas, random, threads, set));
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
