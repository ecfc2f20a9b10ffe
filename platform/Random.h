#pragma once

#include "InstructionSet.h"

#include <array>
#include <cstdint>
#include <span>

// Where a run takes its random numbers from: uniform reals r with 0 <= r < 1.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;

    // Starts a fresh sequence from a clock reading.
    virtual void Randomize() = 0;
    // The draws for xs.size() points (ys is as long): for each point its x draw, then its y draw.
    virtual void DrawPoints(std::span<double> xs, std::span<double> ys) = 0;
};

// xoshiro256+ (Blackman and Vigna, 2018) in eight independent lanes. It is the fastest generator
// of that family and passes BigCrush in the upper bits; its only weakness, the low bits of each
// output, never reaches a draw, which keeps the upper 53 bits. Eight lanes are one AVX-512 vector
// (two AVX2 ones, four of AArch64's): every step advances all lanes at once, the state held in
// registers.
class TRandomGenerator final : public TRandomSource {
public:
    static constexpr int kLanes = 8;

    explicit TRandomGenerator(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);
    void Randomize() override;
    void DrawPoints(std::span<double> xs, std::span<double> ys) override;
    // Fills the span with draws.
    void Fill(std::span<double> draws);
    // Fill through its copy for the given instruction set, which the processor must run: every
    // copy gives the same draws.
    void FillWith(TInstructionSet set, std::span<double> draws);

private:
    // s_[k][lane] is word k of a lane's state: the layout that lets one instruction step every lane.
    alignas(64) std::array<std::array<std::uint64_t, kLanes>, 4> s_{};
};

// The generator of the program's runs.
TRandomGenerator& DefaultRandom();
