#include "InstructionSet.h"

#include <stdexcept>
#include <string>

#if defined(__x86_64__)

#include <cpuid.h>

#include <cstdint>

namespace {

// What the processor reports through CPUID, and which register states the operating system saves
// across task switches (XCR0): an instruction set is usable only when both allow it. The levels
// are those of the x86-64 psABI, which GCC's and clang's "arch=x86-64-v3" and "-v4" compile for.
// Read by hand because __builtin_cpu_supports knows the level names only from GCC 12 and clang 16,
// and some of the levels' features under no name in clang 14.
struct Cpu {
    unsigned leaf1Ecx = 0;
    unsigned leaf7Ebx = 0;
    unsigned extendedLeaf1Ecx = 0;
    std::uint64_t savedStates = 0;

    Cpu()
    {
        unsigned eax = 0, ebx = 0, edx = 0;
        __get_cpuid(1, &eax, &ebx, &leaf1Ecx, &edx);
        unsigned ecx = 0;
        __get_cpuid_count(7, 0, &eax, &leaf7Ebx, &ecx, &edx);
        __get_cpuid(0x80000001, &eax, &ebx, &extendedLeaf1Ecx, &edx);
        if ((leaf1Ecx & bit_OSXSAVE) != 0) {
            unsigned low = 0, high = 0;
            asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
            savedStates = (std::uint64_t{high} << 32) | low;
        }
    }

    // x86-64-v3 (with v2 below it): AVX, AVX2, BMI1, BMI2, F16C, FMA, LZCNT, MOVBE; CMPXCHG16B,
    // LAHF/SAHF, POPCNT, SSE3, SSSE3, SSE4.1, SSE4.2; and the YMM state saved.
    bool RunsV3() const
    {
        constexpr unsigned kLeaf1 = bit_SSE3 | bit_SSSE3 | bit_FMA | bit_CMPXCHG16B | bit_SSE4_1 | bit_SSE4_2 |
                                    bit_MOVBE | bit_POPCNT | bit_OSXSAVE | bit_AVX | bit_F16C;
        constexpr unsigned kLeaf7 = bit_BMI | bit_AVX2 | bit_BMI2;
        constexpr unsigned kExtended = bit_LAHF_LM | bit_LZCNT;
        constexpr std::uint64_t kYmmState = 0x6; // SSE and AVX registers
        return (leaf1Ecx & kLeaf1) == kLeaf1 && (leaf7Ebx & kLeaf7) == kLeaf7 &&
               (extendedLeaf1Ecx & kExtended) == kExtended && (savedStates & kYmmState) == kYmmState;
    }

    // x86-64-v4: v3 and AVX-512 F, BW, CD, DQ and VL, with the mask and ZMM states saved.
    bool RunsV4() const
    {
        constexpr unsigned kLeaf7 = bit_AVX512F | bit_AVX512DQ | bit_AVX512CD | bit_AVX512BW | bit_AVX512VL;
        constexpr std::uint64_t kZmmState = 0xE6; // SSE, AVX, opmask, upper ZMM halves, ZMM16 to 31
        return RunsV3() && (leaf7Ebx & kLeaf7) == kLeaf7 && (savedStates & kZmmState) == kZmmState;
    }
};

} // namespace

bool ProcessorRuns(TInstructionSet set)
{
    static const Cpu cpu;
    switch (set) {
    case TInstructionSet::Avx512:
        return cpu.RunsV4();
    case TInstructionSet::Avx2:
        return cpu.RunsV3();
    case TInstructionSet::Baseline:
        break;
    }
    return true;
}

const char* InstructionSetName(TInstructionSet set)
{
    switch (set) {
    case TInstructionSet::Avx512:
        return "AVX-512";
    case TInstructionSet::Avx2:
        return "AVX2";
    case TInstructionSet::Baseline:
        break;
    }
    return "baseline";
}

#elif defined(__arm__)

#include <sys/auxv.h>

// The kernel's hardware capabilities: HWCAP_NEON (bit 12) for Advanced SIMD, which implies VFPv3
// with its 32 double registers on ARMv7.
bool ProcessorRuns(TInstructionSet set)
{
    constexpr unsigned long kNeon = 1ul << 12;
    return set == TInstructionSet::Baseline || (getauxval(AT_HWCAP) & kNeon) != 0;
}

const char* InstructionSetName(TInstructionSet set)
{
    return set == TInstructionSet::Neon ? "NEON" : "baseline";
}

#else

bool ProcessorRuns(TInstructionSet)
{
    return true;
}

const char* InstructionSetName(TInstructionSet)
{
    return "baseline";
}

#endif

std::span<const TInstructionSet> InstructionSets()
{
    return kInstructionSets;
}

TInstructionSet BestInstructionSet()
{
    TInstructionSet best = TInstructionSet::Baseline;
    for (const TInstructionSet set : InstructionSets())
        if (ProcessorRuns(set))
            best = set; // they are listed from the least to the most
    return best;
}

void TInstructionSetChoice::Select(TInstructionSet set)
{
    std::lock_guard lock(mutex_);
    if (chosen_)
        throw std::logic_error(std::string("the instruction set is chosen already: ") + InstructionSetName(*chosen_));
    if (!ProcessorRuns(set))
        throw std::logic_error(std::string("the processor does not run ") + InstructionSetName(set));
    chosen_ = set;
}

TInstructionSet TInstructionSetChoice::Chosen()
{
    std::lock_guard lock(mutex_);
    if (!chosen_)
        chosen_ = BestInstructionSet();
    return *chosen_;
}

namespace {

TInstructionSetChoice& ProgramsChoice()
{
    static TInstructionSetChoice choice;
    return choice;
}

} // namespace

TInstructionSet ChosenInstructionSet()
{
    // Asked before every block of points: the lock is taken once, the first time.
    static const TInstructionSet chosen = ProgramsChoice().Chosen();
    return chosen;
}

void SelectInstructionSet(TInstructionSet set)
{
    ProgramsChoice().Select(set);
}
