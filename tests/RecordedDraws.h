#pragma once

#include "Random.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <variant>
#include <vector>

// The program's generator with a fixed seed, keeping every draw it hands out for an oracle to plot
// again. Its chunks may be drawn on any number of threads, in any order.
class RecordedDraws final : public TRandomSource {
public:
    explicit RecordedDraws(std::uint64_t seed) : generator_(seed) {}

    void Randomize() override {}
    // Another source's stream to the run, whose draws it stores and checks: the run cannot take
    // them from the generator's lanes unseen.
    TChunkDraws Chunk(std::uint64_t index) const override
    {
        return std::make_unique<Recorder>(*this, index, std::get<TRandomStream>(generator_.Chunk(index)));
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
        Recorder(const RecordedDraws& source, std::uint64_t index, const TRandomStream& stream)
            : source_(source), index_(index), stream_(stream)
        {
        }

        void DrawPoints(std::span<double> xs, std::span<double> ys) override
        {
            stream_.DrawPoints(xs, ys);
            std::lock_guard lock(source_.mutex_);
            Draws& chunk = source_.chunks_[index_];
            chunk.xs.insert(chunk.xs.end(), xs.begin(), xs.end());
            chunk.ys.insert(chunk.ys.end(), ys.begin(), ys.end());
        }

    private:
        const RecordedDraws& source_;
        std::uint64_t index_;
        TRandomStream stream_;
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
