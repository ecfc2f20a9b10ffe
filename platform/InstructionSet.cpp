/*
 * Asks the processor which x86-64 level it supports and picks the highest, trying the levels from
 * the top down.
 */
#include "InstructionSet.h"

#include <initializer_list>

bool ProcessorRuns(TInstructionSet set)
{
    __builtin_cpu_init();
    switch (set) {
    case TInstructionSet::Avx512:
        return __builtin_cpu_supports("x86-64-v4");
    case TInstructionSet::Avx2:
        return __builtin_cpu_supports("x86-64-v3");
    case TInstructionSet::Baseline:
        // Nothing to ask: the baseline runs on any x86-64.
        break;
    }
    return true;
}

TInstructionSet BestInstructionSet()
{
    for (const TInstructionSet set : {TInstructionSet::Avx512, TInstructionSet::Avx2})
        if (ProcessorRuns(set))
            return set;
    return TInstructionSet::Baseline;
}
