#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>

// The instruction sets the program's hot loops have a copy for; each loop runs the copy of the set
// chosen once for the program, the best the processor runs, so that the program runs on any
// processor of its architecture and as fast as the processor lets it. On x86-64 the copies are
// compiled for three levels of the architecture, and on 32-bit ARM (armhf: ARMv7 with VFPv3-D16)
// for the baseline and for Advanced SIMD, which nearly every ARMv7 board has (every Raspberry Pi
// from the 2 on) but Debian does not assume. Elsewhere there is one copy, for the least processor
// Debian builds for: on AArch64 GCC's and clang's vector extensions become Advanced SIMD, and on
// WebAssembly SIMD128; on s390x (z196, before the vector facility) and riscv64 (RV64GC, no vector
// extension) they become scalar instructions, lane by lane, with the same results.
enum class TInstructionSet {
    Baseline, // any processor of the architecture: SSE2 on x86-64, Advanced SIMD on AArch64
#if defined(__x86_64__)
    Avx2,   // x86-64-v3: AVX2 and FMA
    Avx512, // x86-64-v4: AVX-512 F, BW, CD, DQ and VL
#elif defined(__arm__)
    Neon, // Advanced SIMD (NEON) with VFPv3's 32 double registers
#endif
};

// Every instruction set of this architecture that the loops have a copy for, from the least to the
// most, the baseline first: the order of the enumeration itself.
inline constexpr TInstructionSet kInstructionSets[] = {
    TInstructionSet::Baseline,
#if defined(__x86_64__)
    TInstructionSet::Avx2,
    TInstructionSet::Avx512,
#elif defined(__arm__)
    TInstructionSet::Neon,
#endif
};
inline constexpr std::size_t kInstructionSetCount = std::size(kInstructionSets);
// Each set's value is its place in the list, by which the kernel tables below are indexed.
static_assert([] {
    for (std::size_t place = 0; place < kInstructionSetCount; ++place)
        if (static_cast<std::size_t>(kInstructionSets[place]) != place)
            return false;
    return true;
}());

std::span<const TInstructionSet> InstructionSets();
const char* InstructionSetName(TInstructionSet set);

bool ProcessorRuns(TInstructionSet set);
TInstructionSet BestInstructionSet();

// Which instruction set's copies the program runs, chosen once: the best the processor runs, unless
// a set was selected before anything asked. The choice cannot change afterwards, so that every loop
// of a run, and of every later run, is the same set's.
class TInstructionSetChoice {
public:
    // Raises std::logic_error once the choice is made, and for a set the processor does not run.
    void Select(TInstructionSet set);
    TInstructionSet Chosen();

private:
    std::mutex mutex_;
    std::optional<TInstructionSet> chosen_;
};

// The program's choice. It selects nothing itself: a benchmark or a test that measures or checks
// one set's copies through the program's own calls selects it first, before any run.
TInstructionSet ChosenInstructionSet();
void SelectInstructionSet(TInstructionSet set);

// One module's kernels, the copies of its hot loops, for every instruction set: an entry a set, in
// the order of kInstructionSets, each naming its set. A table that lacks a set, or lists one out of
// order, does not compile.
//
// Adding an instruction set (SVE, say) takes, beside its value above, its name and its test in
// ProcessorRuns: its lanes, the vector operations the loops are written over, in a header of their
// own (runtime/Lanes.h lists what they provide; LanesAvx2.h is one); in each module (the generator
// in runtime/, the plotter in simulation/) a source file for the set, one line that builds the
// module's kernel struct from the module's loops over those lanes (RandomAvx2.cpp and
// PointPlotAvx2.cpp are such files), and the set's entry in the module's table (Random.cpp,
// PointPlot.cpp); and in CMake, the set's compiler flags in cmake/InstructionSets.cmake and the file
// in each module's add_kernels. The tests then run the new copies by themselves, as they go over
// kInstructionSets, and kernel_linkage checks the new objects.
template <class Kernels>
class TKernelTable {
public:
    struct Entry {
        TInstructionSet Set;
        const Kernels* Loops;
    };

    explicit consteval TKernelTable(std::initializer_list<Entry> entries)
    {
        if (entries.size() != kInstructionSetCount)
            throw "a kernel table has one entry for every instruction set";
        std::size_t index = 0;
        for (const Entry& entry : entries) {
            if (entry.Set != kInstructionSets[index])
                throw "a kernel table lists the instruction sets in the order of kInstructionSets";
            entries_[index++] = entry;
        }
    }

    // The kernels for `set`, which the processor must run.
    const Kernels& For(TInstructionSet set) const { return *entries_[static_cast<std::size_t>(set)].Loops; }

private:
    std::array<Entry, kInstructionSetCount> entries_{};
};
