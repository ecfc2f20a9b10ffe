// The generator's loop for AVX-512 (x86-64-v4): this file alone is compiled with that level's flags
// (cmake/InstructionSets.cmake).

#include "LanesAvx512.h"
#include "RandomLanes.h"

constinit const TRandomKernels kAvx512RandomKernels = RandomKernelsFor<Avx512Lanes>();
