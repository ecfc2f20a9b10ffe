#pragma once

// The generator's eight xoshiro256+ lanes, loaded from a stream into vector registers and stepped
// there, for the loops compiled for one instruction set alone: the generator's own (Fill, below,
// for RandomKernels.h) and the plotter's (simulation/PointPlotAlgorithm.h), which take the
// lanes' outputs themselves. Only the files of those loops include this header, after the lanes of
// their set (Lanes.h); everything here is a template of those lanes, or has internal linkage.
//
// What a draw is made of, which every copy of the loops keeps: an output's upper 53 bits scaled by
// 2^-53, DrawOf below. The plotter decides its points from the outputs' integers on that ground.

#include "Random.h"
#include "RandomKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kLanes = TRandomStream::kLanes;

// The draw an output makes: a multiple of 2^-53 in [0, 1), each equally likely. The conversion of
// a 53-bit integer to a double is exact.
constexpr double DrawOf(std::uint64_t output)
{
    return static_cast<double>(output >> 11) * 0x1.0p-53;
}

// One register's worth of a stream's lanes: xoshiro256+.
template <class Lanes>
class XoshiroPart {
public:
    using Unsigned = typename Lanes::Unsigned;
    using State = std::uint64_t[4][kLanes];

    XoshiroPart() = default;
    XoshiroPart(const State& state, int first)
        : s0_(Load<Unsigned>(state[0] + first)), s1_(Load<Unsigned>(state[1] + first)),
          s2_(Load<Unsigned>(state[2] + first)), s3_(Load<Unsigned>(state[3] + first))
    {
    }

    void Save(State& state, int first) const
    {
        Store(state[0] + first, s0_);
        Store(state[1] + first, s1_);
        Store(state[2] + first, s2_);
        Store(state[3] + first, s3_);
    }

    // One output a lane, and every lane a step on.
    Unsigned Next()
    {
        const Unsigned outputs = s0_ + s3_;
        const Unsigned t = Lanes::template ShiftLeft<17>(s1_);
        s2_ ^= s0_;
        s3_ ^= s1_;
        s1_ ^= s2_;
        s0_ ^= s3_;
        s2_ ^= t;
        s3_ = Lanes::template RotateLeft<45>(s3_);
        return outputs;
    }

private:
    Unsigned s0_, s1_, s2_, s3_;
};

} // namespace

// A stream's lanes from lane `first` on, Lanes::kPartsAtOnce registers' worth of them (kAtOnce
// lanes), loaded into registers, and saved back into the stream when this goes. A loop takes the
// eight lanes in turns of kAtOnce, each turn the same steps: every lane is independent of the
// others, so the stream ends where stepping all of them together would leave it. The parts are
// stepped together, so that the processor overlaps their steps, each a chain of dependent
// operations. A step's values come as an array, part p holding lanes first + p × kWidth on.
template <class Lanes>
class TRandomLanes {
public:
    using Unsigned = typename Lanes::Unsigned;
    using Double = typename Lanes::Double;
    static constexpr int kParts = Lanes::kPartsAtOnce;
    static constexpr int kAtOnce = kParts * Lanes::kWidth;
    static_assert(kLanes % kAtOnce == 0);

    TRandomLanes(TRandomStream& stream, int first) : stream_(stream), first_(first)
    {
        for (int part = 0; part < kParts; ++part)
            parts_[part] = XoshiroPart<Lanes>(stream.s_, first + part * Lanes::kWidth);
    }

    TRandomLanes(const TRandomLanes&) = delete;
    TRandomLanes& operator=(const TRandomLanes&) = delete;

    ~TRandomLanes()
    {
        for (int part = 0; part < kParts; ++part)
            parts_[part].Save(stream_.s_, first_ + part * Lanes::kWidth);
    }

    // One output a lane, and every lane a step on.
    void NextOutputs(Unsigned (&outputs)[kParts])
    {
        for (int part = 0; part < kParts; ++part)
            outputs[part] = parts_[part].Next();
    }

    // The outputs of the next `steps` steps, a step's at `to`, the next one's `stride` further.
    void StoreOutputs(std::uint64_t* to, std::size_t steps, std::size_t stride)
    {
        Unsigned step[kParts];
        for (std::uint64_t* const end = to + steps * stride; to != end; to += stride) {
            NextOutputs(step);
            for (int part = 0; part < kParts; ++part)
                Store(to + part * Lanes::kWidth, step[part]);
        }
    }

    // One draw a lane, and every lane a step on.
    void NextDraws(Double (&draws)[kParts])
    {
        for (int part = 0; part < kParts; ++part)
            draws[part] = Lanes::ToDraws(parts_[part].Next());
    }

private:
    TRandomStream& stream_;
    int first_;
    XoshiroPart<Lanes> parts_[kParts];
};

namespace {

// The outputs of the stream's next `steps` steps, stored at `to` as Fill stores the draws made of
// them: step after step, kLanes a step, lane by lane.
template <class Lanes>
void StoreOutputs(TRandomStream& stream, std::uint64_t* to, std::size_t steps)
{
    for (int first = 0; first < kLanes; first += TRandomLanes<Lanes>::kAtOnce) {
        TRandomLanes<Lanes> lanes(stream, first);
        lanes.StoreOutputs(to + first, steps, kLanes);
    }
}

// Fill's loop: `count` draws stored at `draws`, those of a last step beyond them dropped (each
// draw is independent of the others).
template <class Lanes>
void FillDraws(TRandomStream& stream, double* draws, std::size_t count)
{
    using Turn = TRandomLanes<Lanes>;
    const std::size_t wholeSteps = count / kLanes;
    const std::size_t rest = count % kLanes;
    for (int first = 0; first < kLanes; first += Turn::kAtOnce) {
        Turn lanes(stream, first);
        typename Turn::Double step[Turn::kParts];
        double* out = draws + first;
        for (std::size_t done = 0; done < wholeSteps; ++done, out += kLanes) {
            lanes.NextDraws(step);
            for (int part = 0; part < Turn::kParts; ++part)
                Store(out + part * Lanes::kWidth, step[part]);
        }
        if (rest != 0) {
            constexpr std::size_t kTurnLanes = Turn::kAtOnce;
            alignas(64) double last[kTurnLanes];
            lanes.NextDraws(step);
            for (int part = 0; part < Turn::kParts; ++part)
                Store(last + part * Lanes::kWidth, step[part]);
            const std::size_t firstLane = static_cast<std::size_t>(first);
            const std::size_t left = rest > firstLane ? rest - firstLane : 0;
            std::memcpy(out, last, (left < kTurnLanes ? left : kTurnLanes) * sizeof(double));
        }
    }
}

// The generator's kernels for a set's lanes, for its file to define its TRandomKernels object with.
template <class Lanes>
consteval TRandomKernels RandomKernelsFor()
{
    return {.Fill = FillDraws<Lanes>};
}

} // namespace
