// The plotter's loops for AVX2 (x86-64-v3): this file alone is compiled with that level's flags
// (cmake/InstructionSets.cmake).

#include "LanesAvx2.h"
#include "PointPlotAlgorithm.h"

constinit const TPlotKernels kAvx2PlotKernels = PlotKernelsFor<Avx2Lanes>();
