// The generator's loop for any processor of the architecture, compiled with the build's own flags
// alone (the per-set files of cmake/InstructionSets.cmake).

#include "LanesBaseline.h"
#include "RandomLanes.h"

constinit const TRandomKernels kBaselineRandomKernels = RandomKernelsFor<BaselineLanes>();
