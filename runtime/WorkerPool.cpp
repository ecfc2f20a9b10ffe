/*
 * Hands one job at a time to a fixed set of threads while the calling thread waits. Run stores a
 * pointer to the job under mutex_ and raises jobNumber_; the workers asleep in Work see the new
 * number, call the job and count working_ down, and the last one wakes the caller. jobs_ is locked
 * before mutex_ and held until the job is over, so the pointer stays valid while a worker uses it.
 */
#include "WorkerPool.h"

#include "UsableProcessors.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// The pool whose job the current thread is inside, as a worker or as the caller waiting for it.
thread_local const TWorkerPool* insideJobOf = nullptr;

// Marks the current thread as inside a job of `pool` for its lifetime.
class InsideJob {
public:
    // Keeps the previous value, so that a job of one pool run inside a job of another puts the
    // outer pool back when it ends.
    explicit InsideJob(const TWorkerPool& pool) : outer_(std::exchange(insideJobOf, &pool)) {}
    ~InsideJob() { insideJobOf = outer_; }
    InsideJob(const InsideJob&) = delete;
    InsideJob& operator=(const InsideJob&) = delete;

private:
    const TWorkerPool* outer_;
};

} // namespace

TWorkerPool::TWorkerPool(int threads, const ThreadStarter& startThread)
{
    for (int worker = 0; worker < std::max(threads, 1); ++worker) {
        try {
            threads_.push_back(startThread([this, worker] { Work(worker); }));
        } catch (const std::system_error&) {
            break; // the threads started so far do the work
        }
    }
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_: a worker that has just found it false but is not yet asleep would
        // otherwise miss the notification, and join would never return.
        stopping_ = true;
    }
    jobPosted_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

std::thread TWorkerPool::StartThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

void TWorkerPool::Work(int worker)
{
    const InsideJob inside(*this);
    std::uint64_t done = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            // The number tells a new job from the one just done; the pointer could not, as two
            // jobs may lie at the same address.
            jobPosted_.wait(lock, [&] { return stopping_ || jobNumber_ != done; });
            if (stopping_)
                return;
            done = jobNumber_;
            job = job_;
        }
        (*job)(worker);
        std::lock_guard lock(mutex_);
        if (--working_ == 0)
            jobDone_.notify_one();
    }
}

void TWorkerPool::RunHere(const std::function<void(int)>& job) const
{
    for (int worker = 0; worker < std::max(Threads(), 1); ++worker)
        job(worker);
}

void TWorkerPool::Run(const std::function<void(int)>& job, std::chrono::nanoseconds interval,
                      const std::function<void()>& whileWaiting)
{
    // Tested before jobs_ is locked, where a nested call would wait for the job it is part of.
    if (Threads() == 0 || insideJobOf == this) {
        RunHere(job);
        return;
    }
    std::lock_guard oneJob(jobs_);
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        working_ = Threads();
        ++jobNumber_;
    }
    jobPosted_.notify_all();
    const InsideJob inside(*this);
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
        // Unlocked so that workers can count down meanwhile, and so that Run can lock mutex_ again
        // if whileWaiting throws.
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
}

TWorkerPool& DefaultWorkerPool()
{
    static TWorkerPool pool(UsableProcessorCount());
    return pool;
}
