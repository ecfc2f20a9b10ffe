#pragma once

#include "Graphics.h"
#include "Random.h"

#include <cstddef>
#include <cstdint>

// What the kernels that decide given outputs by their integers alone give where a point lies too
// near the circle or a pixel's edge for them.
inline constexpr std::int64_t kUndecided = -1;

// The plotter's hot loops, one copy for each instruction set: each built from PointPlotAlgorithm.h
// over the set's lanes by a file of its own, compiled with that set's flags alone
// (PointPlotBaseline.cpp, PointPlotAvx2.cpp, PointPlotAvx512.cpp, PointPlotNeon.cpp), and listed in
// PointPlot.cpp's table. Each counts the points that lie inside and, when plotting, marks their
// pixels in the square's table of hits, as PointPlot.h says of the functions they serve.
struct TPlotKernels {
    // Points whose draws are stored at drawsX and drawsY: PlotPoints, and CountInside checked and
    // with TDrawCheck::KnownInRange.
    std::int64_t (*PlotDraws)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side,
                              std::uint8_t* hits);
    std::int64_t (*CountDraws)(const double* drawsX, const double* drawsY, std::size_t count, std::int32_t side);
    std::int64_t (*CountDrawsInRange)(const double* drawsX, const double* drawsY, std::size_t count,
                                      std::int32_t side);
    // `count` points drawn from the program's generator in blocks of blockPoints, each as
    // DrawPoints draws a block: PlotDrawnPoints and CountDrawnPoints. roomX holds a block's x
    // outputs, blockPoints of them.
    std::int64_t (*PlotGenerated)(TRandomStream& stream, std::uint64_t* roomX, std::size_t blockPoints,
                                  std::size_t count, std::int32_t side, std::uint8_t* hits);
    std::int64_t (*CountGenerated)(TRandomStream& stream, std::uint64_t* roomX, std::size_t blockPoints,
                                   std::size_t count, std::int32_t side);
    // Points of the generator whose outputs are given, point i's x and y outputs at outputsX[i] and
    // outputsY[i], by the outputs' integers alone: the count, with the pixels marked when plotting;
    // or kUndecided, some of the points' pixels perhaps marked.
    std::int64_t (*PlotOutputs)(const std::uint64_t* outputsX, const std::uint64_t* outputsY, std::size_t count,
                                std::uint8_t* hits);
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
