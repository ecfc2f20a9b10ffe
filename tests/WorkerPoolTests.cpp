#include "ThreadCounts.h"
#include "WaitFor.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Pools that start the threads they are asked for: where no thread starts (a WebAssembly build
// without threads), a pool has none, which the last test takes.
class WorkerPoolTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!ThreadsStart())
            GTEST_SKIP() << "no thread starts in this build";
    }
};

// Every worker takes the job once, all of them at the same time, and on threads of their own.
TEST_P(WorkerPoolTest, RunsTheJobOnEveryThreadAtOnce)
{
    const int threads = GetParam();
    TWorkerPool pool(threads);
    ASSERT_EQ(pool.Threads(), threads);
    for (int job = 0; job < 3; ++job) {
        std::mutex mutex;
        std::multiset<int> workers;
        std::set<std::thread::id> threadIds;
        std::atomic<int> started{0};
        std::atomic<bool> allMet{true};
        pool.Run(
            [&](int worker) {
                {
                    std::lock_guard lock(mutex);
                    workers.insert(worker);
                    threadIds.insert(std::this_thread::get_id());
                }
                ++started;
                if (!WaitFor([&] { return started.load() == threads; }))
                    allMet = false;
            },
            1ms, [] {});
        std::multiset<int> expected;
        for (int worker = 0; worker < threads; ++worker)
            expected.insert(worker);
        EXPECT_EQ(workers, expected);
        EXPECT_EQ(threadIds.size(), static_cast<std::size_t>(threads));
        EXPECT_EQ(threadIds.count(std::this_thread::get_id()), 0u);
        EXPECT_TRUE(allMet) << "the workers did not all run at once";
    }
}

// The caller does its own work at intervals while the job goes on.
TEST_P(WorkerPoolTest, CallsTheWaiterWhileTheJobRuns)
{
    TWorkerPool pool(GetParam());
    std::atomic<int> calls{0};
    std::atomic<bool> sawThree{false};
    pool.Run(
        [&](int worker) {
            if (worker == 0)
                sawThree = WaitFor([&] { return calls.load() >= 3; });
        },
        1ms, [&] { ++calls; });
    EXPECT_TRUE(sawThree) << calls << " calls while the job ran";
}

// The end of the job wakes the caller at once, not at its next interval (an hour here: waiting for
// it would outlast the test's time limit).
TEST_P(WorkerPoolTest, ReturnsWhenTheJobEnds)
{
    TWorkerPool pool(GetParam());
    int calls = 0;
    pool.Run([](int) { std::this_thread::sleep_for(10ms); }, 1h, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
}

// When the waiter fails, the failure goes on only once every worker has finished the job, which
// may still use what the caller owns; the pool then takes the next job as before.
TEST_P(WorkerPoolTest, AWaiterFailureWaitsForTheWorkers)
{
    const int threads = GetParam();
    TWorkerPool pool(threads);
    std::atomic<bool> stop{false};
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.Run(
                     [&](int) {
                         WaitFor([&] { return stop.load(); });
                         std::this_thread::sleep_for(20ms);
                         ++finished;
                     },
                     1ms,
                     [&] {
                         stop = true;
                         throw std::runtime_error("painting failed");
                     }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), threads);

    std::atomic<int> next{0};
    pool.Run([&](int) { ++next; }, 1ms, [] {});
    EXPECT_EQ(next.load(), threads);
}

// A job handed over from inside a job of the same pool, by a worker or by the caller's waiter,
// would wait for the job it is part of; it runs on the thread that hands it over instead, every
// worker's part one after the other, and both jobs end.
TEST_P(WorkerPoolTest, AJobFromInsideAJobRunsOnTheCallingThread)
{
    const int threads = GetParam();
    TWorkerPool pool(threads);
    std::mutex mutex;
    std::multiset<int> innerWorkers;
    std::set<std::thread::id> innerOnOtherThreads;
    std::atomic<bool> fromWaiterDone{false};
    const auto innerJob = [&](std::thread::id caller) {
        return [&, caller](int worker) {
            std::lock_guard lock(mutex);
            innerWorkers.insert(worker);
            if (std::this_thread::get_id() != caller)
                innerOnOtherThreads.insert(std::this_thread::get_id());
        };
    };
    std::atomic<bool> waiterHandedOver{false};
    pool.Run(
        [&](int worker) {
            if (worker == 0)
                pool.Run(innerJob(std::this_thread::get_id()), 1ms, [] {});
            WaitFor([&] { return fromWaiterDone.load(); });
        },
        1ms,
        [&] {
            if (!waiterHandedOver.exchange(true)) {
                pool.Run(innerJob(std::this_thread::get_id()), 1ms, [] {});
                fromWaiterDone = true;
            }
        });
    std::multiset<int> expected;
    for (int worker = 0; worker < threads; ++worker)
        expected.insert({worker, worker});
    EXPECT_EQ(innerWorkers, expected);
    EXPECT_TRUE(innerOnOtherThreads.empty()) << "an inner job's part ran on another thread";
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkerPoolTest, testing::Values(1, 2, 7),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

// Where the system lets it start no thread (a process at its limit of memory or threads), the pool
// has none and runs every job on the calling thread; where it starts some, those do the work.
TEST(WorkerPool, RunsJobsOnTheCallingThreadWhereNoThreadStarts)
{
    for (const int startable : {0, 2}) {
        if (startable > 0 && !ThreadsStart())
            GTEST_SKIP() << "no thread starts in this build: the pool that starts some is left out";
        int attempts = 0;
        TWorkerPool pool(4, [&](std::function<void()> body) {
            if (++attempts > startable)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        });
        EXPECT_EQ(pool.Threads(), startable);
        std::mutex mutex;
        std::multiset<int> workers;
        std::set<std::thread::id> threadIds;
        pool.Run(
            [&](int worker) {
                std::lock_guard lock(mutex);
                workers.insert(worker);
                threadIds.insert(std::this_thread::get_id());
            },
            1ms, [] {});
        if (startable == 0) {
            EXPECT_EQ(workers, std::multiset<int>{0});
            EXPECT_EQ(threadIds, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            EXPECT_EQ(workers, (std::multiset<int>{0, 1}));
            EXPECT_EQ(threadIds.count(std::this_thread::get_id()), 0u);
        }
    }
}

} // namespace
