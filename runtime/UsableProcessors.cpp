#include "UsableProcessors.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)

#include "CgroupCpuLimit.h"

#include <sched.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace {

// The processors the process's affinity lets it run on; nothing where the kernel does not say. The
// kernel writes a mask as wide as the processors it can have, which may be wider than a cpu_set_t
// (the largest kernels take 8192): the mask is made twice as wide until it fits.
std::optional<int> AffinityProcessors()
{
    for (int width = CPU_SETSIZE; width <= (1 << 16); width *= 2) {
        const auto release = [](cpu_set_t* set) { CPU_FREE(set); };
        const std::unique_ptr<cpu_set_t, decltype(release)> mask(CPU_ALLOC(width), release);
        if (!mask)
            return std::nullopt;
        const std::size_t size = CPU_ALLOC_SIZE(width);
        if (sched_getaffinity(0, size, mask.get()) == 0)
            return CPU_COUNT_S(size, mask.get());
        if (errno != EINVAL)
            return std::nullopt;
    }
    return std::nullopt;
}

int ProcessorsAllowed()
{
    const int affinity = AffinityProcessors().value_or(static_cast<int>(std::thread::hardware_concurrency()));
    const std::optional<int> limit = ProcessCgroupCpuLimit();
    return limit ? std::min(affinity, *limit) : affinity;
}

} // namespace

#elif defined(_WIN32)

#ifndef NOMINMAX // which the C++ library may have defined
#define NOMINMAX   // std::max, not windows.h's macro
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bit>
#include <cstdint>

namespace {

// The processors of the process's affinity mask. Where its threads run in more than one processor
// group (Windows 11 on a machine of more than 64 processors), Windows gives no mask, and the count
// is the system's.
int ProcessorsAllowed()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return std::popcount(static_cast<std::uint64_t>(process));
    return static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace

#else

namespace {

int ProcessorsAllowed()
{
    return static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace

#endif

int UsableProcessorCount()
{
    return std::max(ProcessorsAllowed(), 1);
}
