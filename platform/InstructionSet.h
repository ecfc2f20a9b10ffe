#pragma once

// The instruction sets the program's hot loops have a copy for; each loop runs the best copy the
// processor runs, so that the program runs on any x86-64.
enum class TInstructionSet {
    Baseline, // any x86-64: SSE2
    Avx2,     // x86-64-v3: AVX2 and FMA
    Avx512,   // x86-64-v4: AVX-512 F, BW, CD, DQ and VL
};

bool ProcessorRuns(TInstructionSet set);
TInstructionSet BestInstructionSet();
