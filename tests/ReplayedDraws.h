#pragma once

#include "Random.h"

#include <stdexcept>
#include <utility>
#include <vector>

// A random source that hands out a fixed list of draws, in order: a run on it is exact and can be
// worked out by hand. Reseeding does not rewind it, so consecutive runs take consecutive draws.
class ReplayedDraws final : public TRandomSource {
public:
    explicit ReplayedDraws(std::vector<double> draws) : draws_(std::move(draws)) {}

    void Randomize() override { ++reseeds_; }
    void DrawPoints(std::span<double> xs, std::span<double> ys) override
    {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            xs[i] = Next();
            ys[i] = Next();
        }
    }

    int Reseeds() const { return reseeds_; }
    std::size_t Used() const { return next_; }

private:
    double Next()
    {
        if (next_ == draws_.size())
            throw std::logic_error("the run asked for more draws than were given");
        return draws_[next_++];
    }

    std::vector<double> draws_;
    std::size_t next_ = 0;
    int reseeds_ = 0;
};
