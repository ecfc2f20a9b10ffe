#pragma once

// The lanes of the baseline, the instruction set every processor of the architecture built for
// runs (Lanes.h): SSE2 on x86-64, Advanced SIMD on AArch64, SIMD128 in the browser, and the
// portable lanes where Debian assumes no vector unit (armhf, s390x, riscv64).

#if defined(__x86_64__)
#include "LanesSse2.h"
namespace {
using BaselineLanes = Sse2Lanes;
}
#elif defined(__aarch64__)
#include "LanesNeon.h"
namespace {
using BaselineLanes = NeonLanes;
}
#elif defined(__wasm_simd128__)
#include "LanesWasm.h"
namespace {
using BaselineLanes = WasmLanes;
}
#else
#include "Lanes.h"
namespace {
using BaselineLanes = PortableLanes;
}
#endif
