#pragma once

#include "Random.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

// The program's generator with a fixed seed, keeping every draw it hands out for an oracle to plot
// again. Its chunks may be drawn on any number of threads, in any order.
class RecordedDraws final : public TRandomSource {
public:
    explicit RecordedDraws(std::uint64_t seed) : generator_(seed) {}

    void Randomize() override {}
    std::unique_ptr<TPointStream> Chunk(std::uint64_t index) const override
    {
        return std::make_unique<Recorder>(*this, index, generator_.Chunk(index));
    }

    // The draws of the points in their order, chunk after chunk.
    std::vector<double> Xs() const { return Joined(&Draws::xs); }
    std::vector<double> Ys() const { return Joined(&Draws::ys); }

private:
    struct Draws {
        std::vector<double> xs;
        std::vector<double> ys;
    };

    class Recorder final : public TPointStream {
    public:
        Recorder(const RecordedDraws& source, std::uint64_t index, std::unique_ptr<TPointStream> stream)
            : source_(source), index_(index), stream_(std::move(stream))
        {
        }

        void DrawPoints(std::span<double> xs, std::span<double> ys) override
        {
            stream_->DrawPoints(xs, ys);
            std::lock_guard lock(source_.mutex_);
            Draws& chunk = source_.chunks_[index_];
            chunk.xs.insert(chunk.xs.end(), xs.begin(), xs.end());
            chunk.ys.insert(chunk.ys.end(), ys.begin(), ys.end());
        }

    private:
        const RecordedDraws& source_;
        std::uint64_t index_;
        std::unique_ptr<TPointStream> stream_;
    };

    std::vector<double> Joined(std::vector<double> Draws::*part) const
    {
        std::lock_guard lock(mutex_);
        std::vector<double> joined;
        for (const auto& [index, chunk] : chunks_)
            joined.insert(joined.end(), (chunk.*part).begin(), (chunk.*part).end());
        return joined;
    }

    TRandomGenerator generator_;
    mutable std::mutex mutex_;
    mutable std::map<std::uint64_t, Draws> chunks_;
};
