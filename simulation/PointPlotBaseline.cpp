// The plotter's loops for any processor of the architecture, compiled with the build's own flags
// alone (the per-set files of cmake/InstructionSets.cmake).

#include "PointPlotLoops.h"

constinit const TPlotKernels kBaselinePlotKernels = PlotKernelsFor<TInstructionSet::Baseline>();
