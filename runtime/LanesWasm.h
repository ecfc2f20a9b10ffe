#pragma once

// WebAssembly's SIMD128: two 64-bit lanes a register, which V8 builds of the host's own vector
// instructions (Lanes.h).

#include "Lanes.h"

#include <wasm_simd128.h>

namespace {

struct WasmLanes : VectorLanes<2, WasmLanes> {
    // Four of the eight lanes: V8 gives them the host's registers, sixteen on x86-64.
    static constexpr int kPartsAtOnce = 2;

    static Double ToDraws(Unsigned outputs) { return ConvertedToDraws(outputs); }

    // One extended multiplication of the lanes' lower halves, gathered by a shuffle.
    // Through an empty asm: clang makes a product by a constant 64-bit, many times V8's instructions.
    static Unsigned ProductOfLow32(Unsigned a, Unsigned b)
    {
        auto va = __builtin_bit_cast(v128_t, a);
        auto vb = __builtin_bit_cast(v128_t, b);
        __asm__("" : "+r"(va), "+r"(vb));
        return __builtin_bit_cast(Unsigned, wasm_u64x2_extmul_low_u32x4(wasm_i32x4_shuffle(va, va, 0, 2, 0, 2),
                                                                        wasm_i32x4_shuffle(vb, vb, 0, 2, 0, 2)));
    }
};

} // namespace
