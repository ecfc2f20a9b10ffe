#pragma once

#include "Graphics.h"
#include "Random.h"

#include <cstddef>
#include <cstdint>

// What the kernels that decide by outputs give for a block with a point too near the circle, or
// a pixel's edge, for the outputs' integers to decide.
inline constexpr std::int64_t kUnsure = -1;

// The plotter's hot loops, one copy for each instruction set: each built from PointPlotLoops.h by a
// file of its own, compiled with that set's flags alone (PointPlotBaseline.cpp, PointPlotAvx2.cpp,
// PointPlotAvx512.cpp, PointPlotNeon.cpp), and listed in PointPlot.cpp's table. Each does what
// PointPlot.h says of the function it is named after, on `count` points whose draws are stored at
// drawsX and drawsY, into the square's table of hits.
struct TPlotKernels {
    std::int64_t (*PlotPoints)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                               std::uint8_t* hits);
    // CountInside, checked and with TDrawCheck::KnownInRange.
    std::int64_t (*CountInside)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side);
    std::int64_t (*CountInsideInRange)(const double* drawsX, const double* drawsY, std::size_t count,
                                       std::int32_t side);
    // The count of `count` points from their generator's outputs, by their integers, with their
    // pixels marked when plotting; or kUnsure where a point lies too near the circle or a pixel's
    // edge for them. Drawn from the stream, as DrawPoints draws them, a block when plotting and in
    // blocks of blockPoints when counting: a block's x outputs stored at outputsX first (and, when
    // plotting, the pixels' offsets in the table then over them), and when unsure only some of the
    // block's own pixels marked and the stream left anywhere within it. Or stored: the pixels'
    // offsets put at `offsets`, none marked.
    std::int64_t (*PlotDrawnOutputs)(TRandomStream& stream, std::uint64_t* outputsX, std::size_t count,
                                     std::uint8_t* hits);
    std::int64_t (*CountDrawnOutputs)(TRandomStream& stream, std::uint64_t* outputsX, std::size_t blockPoints,
                                      std::size_t count);
    std::int64_t (*PlotOutputs)(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count,
                                std::uint64_t* offsets);
    std::int64_t (*CountOutputs)(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count);
    // The hit pixels of the square's first rows and columns painted red on a canvas whose square
    // starts at `square`.
    void (*PaintRows)(const std::uint8_t* hits, TPixel* square, int stride, int columns, int rows, TPixel red);
};

extern const TPlotKernels kBaselinePlotKernels;
#if defined(__x86_64__)
extern const TPlotKernels kAvx2PlotKernels;
extern const TPlotKernels kAvx512PlotKernels;
#elif defined(__arm__)
extern const TPlotKernels kNeonPlotKernels;
#endif
