/*
 * Runs one job on every thread of a fixed pool and blocks the caller until all have finished. Run
 * publishes the job, the count of unfinished workers and a new job number under mutex_, then wakes
 * the threads; each calls the job with its own index and counts itself off, the last one waking
 * Run. Holding jobs_ throughout makes concurrent callers take turns.
 */
#include "WorkerPool.h"

#include <algorithm>

TWorkerPool::TWorkerPool(int threads)
{
    // At least one thread, since hardware_concurrency may return 0.
    for (int worker = 0; worker < std::max(threads, 1); ++worker)
        threads_.emplace_back([this, worker](const std::stop_token& stop) { Work(stop, worker); });
}

void TWorkerPool::Work(const std::stop_token& stop, int worker)
{
    std::uint64_t done = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            // A worker that finished job 3 sleeps until the number is 4, so it runs no job twice
            // and misses none posted before it waits.
            if (!jobPosted_.wait(lock, stop, [&] { return jobNumber_ != done; }))
                return; // stopped
            done = jobNumber_;
            job = job_;
        }
        (*job)(worker);
        std::lock_guard lock(mutex_);
        if (--working_ == 0)
            jobDone_.notify_one();
    }
}

void TWorkerPool::Run(const std::function<void(int)>& job, std::chrono::nanoseconds interval,
                      const std::function<void()>& whileWaiting)
{
    std::lock_guard oneJob(jobs_);
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        working_ = Threads();
        ++jobNumber_;
    }
    jobPosted_.notify_all();
    try {
        WaitUntilDone(interval, whileWaiting);
    } catch (...) {
        // The job refers to the caller's state: it must be over before the caller unwinds.
        std::unique_lock lock(mutex_);
        jobDone_.wait(lock, [&] { return working_ == 0; });
        throw;
    }
}

void TWorkerPool::WaitUntilDone(std::chrono::nanoseconds interval, const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(mutex_);
    while (!jobDone_.wait_for(lock, interval, [&] { return working_ == 0; })) {
        // Workers need mutex_ to count themselves off, so the callback runs without it.
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

TWorkerPool& DefaultWorkerPool()
{
    static TWorkerPool pool(static_cast<int>(std::thread::hardware_concurrency()));
    return pool;
}
