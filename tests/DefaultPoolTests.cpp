// The pool of the program's runs, on the processors the process may use: as the suites run it, and
// held by taskset to one processor and to two (OnProcessors.sh, which puts their count in
// MONTECARLO_ALLOWED_CPUS).

#include "CgroupCpuLimit.h"
#include "Graphics.h"
#include "MonteCarlo.h"
#include "SeededGenerator.h"
#include "SysUtils.h"
#include "ThreadCounts.h"
#include "UsableProcessors.h"
#include "WaitFor.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The threads of the process, where Linux lists them; nothing elsewhere.
std::optional<int> ProcessThreads()
{
#if defined(__linux__)
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (!error)
        return static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
#endif
    return std::nullopt;
}

// Counted before main, before the pool is made: the main thread, and any thread of the machinery
// the tests run in (an emulator's).
const std::optional<int> kThreadsAtStart = ProcessThreads();

// ThreadSanitizer starts a thread of its own once the process starts a second one, after that count.
#if defined(__SANITIZE_THREAD__)
#define MONTECARLO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MONTECARLO_THREAD_SANITIZER 1
#endif
#endif

// The processors taskset holds the process to, where OnProcessors.sh started it.
std::optional<int> AllowedProcessors()
{
    const char* allowed = std::getenv("MONTECARLO_ALLOWED_CPUS");
    return allowed != nullptr ? std::optional(std::atoi(allowed)) : std::nullopt;
}

// What a run shows: its two texts and every pixel of the canvas.
struct Shown {
    std::string inCircle;
    std::string estimate;
    std::vector<TColor> pixels;
    bool operator==(const Shown&) const = default;
};

// A run of four chunks, the last one short, spread over the pool's threads.
Shown SpreadRun(TWorkerPool& pool)
{
    constexpr auto kPoints = static_cast<std::int32_t>(3 * kChunkPoints + 100'003);
    TCanvas canvas(320, 220);
    SeededGenerator random(20240601);
    Shown shown;
    RunMonteCarlo(u"5", IntToStr(kPoints), canvas, random,
                  {[&](const std::u16string& text) { shown.inCircle = Utf16ToUtf8(text); },
                   [&](const std::u16string& text) { shown.estimate = Utf16ToUtf8(text); }},
                  {pool, 0});
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            shown.pixels.push_back(canvas.GetPixel(x, y));
    return shown;
}

class DefaultPool : public testing::Test {
protected:
    void SetUp() override
    {
        if (!ThreadsStart())
            GTEST_SKIP() << "no thread starts in this build";
    }
};

// A worker for each processor the process may use, each a thread of its own: under taskset as many
// as it allows, fewer only where a cgroup's CPU limit is tighter on Linux.
TEST_F(DefaultPool, HasAWorkerForEachProcessorTheProcessMayUse)
{
    TWorkerPool& pool = DefaultWorkerPool();
    const int usable = UsableProcessorCount();
    std::cout << "usable processors: " << usable << "; the pool's workers: " << pool.Threads() << '\n';
    EXPECT_EQ(pool.Threads(), usable);
    if (const std::optional<int> allowed = AllowedProcessors()) {
#if defined(__linux__)
        const std::optional<int> limit = ProcessCgroupCpuLimit();
#else
        const std::optional<int> limit; // only Linux's cgroups limit CPU time
#endif
        EXPECT_EQ(usable, std::min(*allowed, limit.value_or(*allowed))) << "held to " << *allowed << " processors";
    } else if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(usable, static_cast<int>(std::thread::hardware_concurrency()));
    }

    std::mutex mutex;
    std::set<std::thread::id> threadIds;
    pool.Run(
        [&](int) {
            std::lock_guard lock(mutex);
            threadIds.insert(std::this_thread::get_id());
        },
        kFrameInterval, [] {});
    EXPECT_EQ(threadIds.size(), static_cast<std::size_t>(pool.Threads()));
    EXPECT_EQ(threadIds.count(std::this_thread::get_id()), 0u);
}

// A run spread over the pool leaves the process with the threads it started with and the pool's
// workers, no more: the threads of other tests' pools end as their pools go.
TEST_F(DefaultPool, ASpreadRunStartsNoThreadButThePoolsWorkers)
{
    if (!kThreadsAtStart)
        GTEST_SKIP() << "the system does not list the process's threads (/proc/self/task)";
#if defined(MONTECARLO_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's own thread is not among the threads counted at the start";
#endif
    TWorkerPool& pool = DefaultWorkerPool();
    SpreadRun(pool);
    const int expected = *kThreadsAtStart + pool.Threads();
    EXPECT_TRUE(WaitFor([&] { return ProcessThreads() == expected; }))
        << ProcessThreads().value_or(0) << " threads, where " << *kThreadsAtStart << " at the start and "
        << pool.Threads() << " workers make " << expected;
    if (const std::optional<int> allowed = AllowedProcessors()) {
        EXPECT_LE(pool.Threads(), *allowed);
    }
}

// Whatever the number of its workers, a spread run on the pool gives what it gives on every other
// number of threads.
TEST_F(DefaultPool, ASpreadRunGivesTheResultOfEveryNumberOfThreads)
{
    const Shown onThePool = SpreadRun(DefaultWorkerPool());
    ASSERT_FALSE(onThePool.inCircle.empty());
    for (const int threads : kThreadCounts) {
        TWorkerPool pool(threads);
        EXPECT_TRUE(SpreadRun(pool) == onThePool) << "on " << threads << " threads against the pool's "
                                                  << DefaultWorkerPool().Threads();
    }
}

} // namespace
