// The generator's loop for AVX2 (x86-64-v3): this file alone is compiled with that level's flags
// (cmake/InstructionSets.cmake).

#include "LanesAvx2.h"
#include "RandomLanes.h"

constinit const TRandomKernels kAvx2RandomKernels = RandomKernelsFor<Avx2Lanes>();
