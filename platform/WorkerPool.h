#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// Threads kept for the program's life that take one job at a time, all of them together, while
// the thread that handed the job over waits for it and meanwhile does something of its own at
// intervals (a run brings its picture so far to the screen).
class TWorkerPool {
public:
    // Starts `threads` worker threads (at least one).
    explicit TWorkerPool(int threads);
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()); }

    // Runs job(worker) on every thread of the pool, worker 0 to Threads() - 1, and returns once
    // every one has returned; meanwhile calls whileWaiting on the calling thread about every
    // `interval`. The job must not throw. If whileWaiting throws, the exception goes on only once
    // every worker is done: the caller must then have told the job to stop. One job at a time: a
    // second caller waits for the first job to end.
    void Run(const std::function<void(int)>& job, std::chrono::nanoseconds interval,
             const std::function<void()>& whileWaiting);

private:
    void Work(const std::stop_token& stop, int worker);
    void WaitUntilDone(std::chrono::nanoseconds interval, const std::function<void()>& whileWaiting);

    std::mutex jobs_; // held by Run for a whole job
    std::mutex mutex_;
    std::condition_variable_any jobPosted_;
    std::condition_variable jobDone_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t jobNumber_ = 0;
    int working_ = 0;
    // Last, so that the threads are stopped and joined before the rest is gone.
    std::vector<std::jthread> threads_;
};

// The pool of the program's runs: a thread for each of the processor's cores, started when first
// asked for.
TWorkerPool& DefaultWorkerPool();
