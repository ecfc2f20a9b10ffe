// The generator's loop for any processor of the architecture, compiled with the build's own flags
// alone (the per-set files of cmake/InstructionSets.cmake).

#include "RandomLanes.h"

constinit const TRandomKernels kBaselineRandomKernels = RandomKernelsFor<TInstructionSet::Baseline>();
