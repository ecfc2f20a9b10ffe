// The plotter's loops for 32-bit ARM with Advanced SIMD (NEON): this file alone is compiled with
// its flags (cmake/InstructionSets.cmake).

#include "LanesNeon.h"
#include "PointPlotAlgorithm.h"

constinit const TPlotKernels kNeonPlotKernels = PlotKernelsFor<NeonLanes>();
