#pragma once

#include "InstructionSet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>

// A run's points come in chunks of this many, each drawn from a stream of its own: a point's draws
// depend only on the run's seed, its chunk and its place in the chunk, never on which thread drew
// it or when, so that a run gives the same result on any number of threads.
inline constexpr std::int64_t kChunkPoints = std::int64_t{1} << 18;

// The draws of one chunk of a run's points, in order, from a source other than the program's own
// generator.
class TPointStream {
public:
    virtual ~TPointStream() = default;

    // The x and y draws of the next xs.size() points (ys is as long), point i's in xs[i] and ys[i].
    // Which of its sequence's draws go where is the stream's own: the program's generator takes
    // the block's x draws first, then its y draws (TRandomStream::DrawPoints).
    virtual void DrawPoints(std::span<double> xs, std::span<double> ys) = 0;
};

// xoshiro256+ (Blackman and Vigna, 2018) in eight independent lanes: one stream of draws. It is the
// fastest generator of that family and passes BigCrush in the upper bits; its only weakness, the
// low bits of each output, never reaches a draw, which keeps the upper 53 bits. Eight lanes are one
// AVX-512 vector (two AVX2 ones, four of SSE2's or AArch64's): every step advances all lanes at
// once, the state held in registers. Each draw is a multiple of 2^-53 below 1, made from the upper
// 53 bits of an output.
class TRandomStream {
public:
    static constexpr int kLanes = 8;

    // The stream of chunk `chunk` of the sequence `seed`: its 32 state words are the splitmix64
    // outputs 32 × chunk onwards from the seed, so every chunk's lanes start from states of their
    // own, and chunk 0 is the stream the seed alone gives.
    explicit TRandomStream(std::uint64_t seed = 0, std::uint64_t chunk = 0);

    // The next xs.size() draws go to xs, then the next ys.size() to ys: Fill(xs), then Fill(ys).
    void DrawPoints(std::span<double> xs, std::span<double> ys);
    // Fills the span with draws: the lanes' draws of each step in turn, those of a last step beyond
    // the span dropped.
    void Fill(std::span<double> draws);
    // Fill through its copy for the given instruction set, which the processor must run: every
    // copy gives the same draws.
    void FillWith(TInstructionSet set, std::span<double> draws);

private:
    // The hot loops alone load the lanes into registers and step them there (RandomLanes.h).
    template <class Lanes>
    friend class TRandomLanes;

    // Word k of a lane's state is s_[k][lane], the layout that lets one instruction step every
    // lane. A plain array: indexed by the language itself, the loops compiled for each instruction
    // set call no library function that the code of another set could share.
    alignas(64) std::uint64_t s_[4][kLanes] = {};
};

// A chunk's draws: the program's own generator, whose draws a run takes straight from its lanes as
// it plots them and, as every draw lies in [0, 1) by the way the generator makes it, leaves
// unchecked where nothing but the count depends on it; or another source's stream, whose draws are
// stored and checked.
using TChunkDraws = std::variant<TRandomStream, std::unique_ptr<TPointStream>>;

// Where a run takes its random numbers from: uniform reals r with 0 <= r < 1.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;

    // Starts a fresh sequence from a clock reading.
    virtual void Randomize() = 0;
    // The draws of chunk `index`: the draws of the points from index × kChunkPoints on. Until the
    // next Randomize the same chunk gives the same draws every time; safe to call from several
    // threads at once.
    virtual TChunkDraws Chunk(std::uint64_t index) const = 0;
};

// The program's random source: a seed for each run, from the clock, and the stream of chunk k the
// TRandomStream of that seed and k.
class TRandomGenerator final : public TRandomSource {
public:
    // A clock reading that differs from one click to the next.
    using TClock = std::uint64_t (*)();

    explicit TRandomGenerator(std::uint64_t seed = 0) : seed_(seed) {}

    // Randomize takes the seed from this clock: the steady clock until the windowing layer names
    // the desktop's own.
    void SetClock(TClock clock) { clock_ = clock; }
    void Randomize() override;
    TChunkDraws Chunk(std::uint64_t index) const override;

private:
    static std::uint64_t SteadyClock();

    std::uint64_t seed_;
    TClock clock_ = &SteadyClock;
};

// The generator of the program's runs.
TRandomGenerator& DefaultRandom();
