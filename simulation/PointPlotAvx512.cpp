// The plotter's loops for AVX-512 (x86-64-v4): this file alone is compiled with that level's flags
// (cmake/InstructionSets.cmake).

#include "LanesAvx512.h"
#include "PointPlotAlgorithm.h"

constinit const TPlotKernels kAvx512PlotKernels = PlotKernelsFor<Avx512Lanes>();
