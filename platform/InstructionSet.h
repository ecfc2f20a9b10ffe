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

// Of a loop's copies, the one for the given instruction set.
template <class Function>
Function* CopyFor(TInstructionSet set, Function* avx512, Function* avx2, Function* baseline)
{
    switch (set) {
    case TInstructionSet::Avx512:
        return avx512;
    case TInstructionSet::Avx2:
        return avx2;
    case TInstructionSet::Baseline:
        break;
    }
    return baseline;
}
