#pragma once

#include "Graphics.h"
#include "Random.h"

#include <cstddef>
#include <cstdint>

// The plotter's hot loops, one copy for each instruction set: each built from PointPlotLoops.h by a
// file of its own, compiled with that set's flags alone (PointPlotBaseline.cpp, PointPlotAvx2.cpp,
// PointPlotAvx512.cpp), and listed in PointPlot.cpp's table. Each does what PointPlot.h says of the
// function it is named after, on `count` points whose draws are stored at drawsX and drawsY, into
// the square's table of hits.
struct TPlotKernels {
    std::int64_t (*PlotPoints)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                               std::uint8_t* hits);
    // Draws the x draws into drawsX first, then plots as the y draws come from the stream.
    std::int64_t (*PlotDrawnPoints)(TRandomStream& stream, double* drawsX, std::size_t count, std::int32_t side,
                                    std::uint8_t* hits);
    // CountInside, checked and with TDrawCheck::KnownInRange.
    std::int64_t (*CountInside)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side);
    std::int64_t (*CountInsideInRange)(const double* drawsX, const double* drawsY, std::size_t count,
                                       std::int32_t side);
    // The hit pixels of the square's first rows and columns painted red on a canvas whose square
    // starts at `square`.
    void (*PaintRows)(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red);
};

extern const TPlotKernels kBaselinePlotKernels;
#if defined(__x86_64__)
extern const TPlotKernels kAvx2PlotKernels;
extern const TPlotKernels kAvx512PlotKernels;
#endif
