#pragma once

#include "Random.h"

#include <cstdint>

// The program's generator for one seed, whatever Randomize says: its chunks are the generator's
// own streams, which a run plots from as it draws, as the program's runs do, where RecordedDraws
// hands the run stored draws.
class SeededGenerator final : public TRandomSource {
public:
    explicit SeededGenerator(std::uint64_t seed) : generator_(seed) {}

    void Randomize() override {}
    TChunkDraws Chunk(std::uint64_t index) const override { return generator_.Chunk(index); }

private:
    TRandomGenerator generator_;
};
