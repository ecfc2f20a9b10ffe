// The generator's loop for 32-bit ARM with Advanced SIMD (NEON): this file alone is compiled with
// its flags (cmake/InstructionSets.cmake).

#include "RandomLanes.h"

constinit const TRandomKernels kNeonRandomKernels = RandomKernelsFor<TInstructionSet::Neon>();
