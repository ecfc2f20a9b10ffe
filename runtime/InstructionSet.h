#pragma once

#include <span>

// The instruction sets the program's hot loops have a copy for; each loop runs the best copy the
// processor runs, so that the program runs on any processor of its architecture. On x86-64 the
// copies are compiled for three levels of the architecture; elsewhere there is one copy, for
// the least processor Debian builds for: on AArch64 GCC's and clang's vector extensions become
// Advanced SIMD; on 32-bit ARM (armhf: ARMv7 with VFPv3-D16, Advanced SIMD not assumed), s390x
// (z196, before the vector facility) and riscv64 (RV64GC, no vector extension) they become
// scalar instructions, lane by lane, with the same results.
enum class TInstructionSet {
    Baseline, // any processor of the architecture: SSE2 on x86-64, Advanced SIMD on AArch64
#if defined(__x86_64__)
    Avx2,   // x86-64-v3: AVX2 and FMA
    Avx512, // x86-64-v4: AVX-512 F, BW, CD, DQ and VL
#endif
};

// Every instruction set of this architecture that the loops have a copy for, the baseline first.
std::span<const TInstructionSet> InstructionSets();
const char* InstructionSetName(TInstructionSet set);

bool ProcessorRuns(TInstructionSet set);
TInstructionSet BestInstructionSet();

// Of a loop's copies, the one for the given instruction set.
#if defined(__x86_64__)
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
#else
template <class Function>
Function* CopyFor(TInstructionSet, Function* baseline)
{
    return baseline;
}
#endif
