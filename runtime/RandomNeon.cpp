// The generator's loop for 32-bit ARM with Advanced SIMD (NEON): this file alone is compiled with
// its flags (cmake/InstructionSets.cmake).

#include "LanesNeon.h"
#include "RandomLanes.h"

constinit const TRandomKernels kNeonRandomKernels = RandomKernelsFor<NeonLanes>();
