#pragma once

#include "Random.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A random source that hands out a fixed list of draws, for each point its x draw, then its y
// draw: chunk k gets the draws of points k × kChunkPoints on, so that a run on it is exact and can
// be worked out by hand, on any number of threads. Reseeding does not rewind it: the run after
// takes the draws after the last chunk the previous run asked for.
class ReplayedDraws final : public TRandomSource {
public:
    explicit ReplayedDraws(std::vector<double> draws) : draws_(std::move(draws)) {}

    void Randomize() override
    {
        ++reseeds_;
        firstDraw_ = nextRunDraw_.load();
    }
    TChunkDraws Chunk(std::uint64_t index) const override
    {
        const std::size_t first = firstDraw_ + 2 * static_cast<std::size_t>(index) * kChunkPoints;
        return std::make_unique<Stream>(*this, first);
    }

    int Reseeds() const { return reseeds_; }
    // How many draws the runs have taken.
    std::size_t Used() const { return used_.load(); }

private:
    class Stream final : public TPointStream {
    public:
        Stream(const ReplayedDraws& source, std::size_t first) : source_(source), next_(first) {}

        void DrawPoints(std::span<double> xs, std::span<double> ys) override
        {
            if (next_ + 2 * xs.size() > source_.draws_.size())
                throw std::logic_error("the run asked for more draws than were given");
            for (std::size_t i = 0; i < xs.size(); ++i) {
                xs[i] = source_.draws_[next_++];
                ys[i] = source_.draws_[next_++];
            }
            source_.used_ += 2 * xs.size();
            std::size_t end = source_.nextRunDraw_.load();
            while (end < next_ && !source_.nextRunDraw_.compare_exchange_weak(end, next_)) {
            }
        }

    private:
        const ReplayedDraws& source_;
        std::size_t next_;
    };

    std::vector<double> draws_;
    std::size_t firstDraw_ = 0;
    mutable std::atomic<std::size_t> nextRunDraw_{0}; // past the furthest draw handed out
    mutable std::atomic<std::size_t> used_{0};
    int reseeds_ = 0;
};
