#pragma once

#include "Random.h"

#include <cstddef>

// The generator's hot loop, one copy for each instruction set: each built from RandomLanes.h over
// the set's lanes by a file of its own, compiled with that set's flags alone (RandomBaseline.cpp,
// RandomAvx2.cpp, RandomAvx512.cpp, RandomNeon.cpp), and listed in Random.cpp's table.
struct TRandomKernels {
    // TRandomStream::Fill: `count` draws stored at `draws`.
    void (*Fill)(TRandomStream& stream, double* draws, std::size_t count);
};

extern const TRandomKernels kBaselineRandomKernels;
#if defined(__x86_64__)
extern const TRandomKernels kAvx2RandomKernels;
extern const TRandomKernels kAvx512RandomKernels;
#elif defined(__arm__)
extern const TRandomKernels kNeonRandomKernels;
#endif
