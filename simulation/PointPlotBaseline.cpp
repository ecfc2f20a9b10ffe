// The plotter's loops for any processor of the architecture, compiled with the build's own flags
// alone (the per-set files of cmake/InstructionSets.cmake).

#include "LanesBaseline.h"
#include "PointPlotAlgorithm.h"

constinit const TPlotKernels kBaselinePlotKernels = PlotKernelsFor<BaselineLanes>();
