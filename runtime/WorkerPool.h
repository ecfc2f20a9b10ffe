#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for the program's life that take one job at a time, all of them together, while
// the thread that handed the job over waits for it and meanwhile does something of its own at
// intervals (a run brings its picture so far to the screen).
class TWorkerPool {
public:
    // How a worker thread is started; it throws std::system_error where it cannot be.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    // Starts `threads` worker threads, or as many as the system lets it start: where it starts
    // none (a process at its limit of memory or threads), every job runs on the calling thread.
    explicit TWorkerPool(int threads, const ThreadStarter& startThread = StartThread);
    // Stops the threads and waits for them.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // The worker threads running; 0 where none could be started.
    int Threads() const { return static_cast<int>(threads_.size()); }

    // Runs job(worker) for every worker, 0 to max(Threads(), 1) - 1, and returns once every one
    // has returned; meanwhile calls whileWaiting on the calling thread about every `interval`. The
    // job must not throw. If whileWaiting throws, the exception goes on only once every worker is
    // done: the caller must then have told the job to stop.
    //
    // One job at a time: a caller on another thread waits for the job before to end. A job handed
    // over from within a job of this pool, by one of its workers or by a caller's whileWaiting,
    // would wait for itself; it runs on the calling thread instead, job(0) to job(Threads() - 1)
    // one after the other, as it does on a pool without threads.
    void Run(const std::function<void(int)>& job, std::chrono::nanoseconds interval,
             const std::function<void()>& whileWaiting);

private:
    static std::thread StartThread(std::function<void()> body);

    void Work(int worker);
    void RunHere(const std::function<void(int)>& job) const;
    void WaitUntilDone(std::chrono::nanoseconds interval, const std::function<void()>& whileWaiting);

    std::mutex jobs_; // held by Run for a whole job
    std::mutex mutex_;
    // Plain threads, stopped by a flag of our own and joined as the pool goes: no stop token, whose
    // wait registers a stop callback that waits on a semaphore when it is removed, and in MinGW's
    // GCC 12 library a semaphore can lose its wake-up (the pool's threads then never end, nor does
    // the program); and Emscripten's C++ library has neither.
    std::condition_variable jobPosted_;
    std::condition_variable jobDone_;
    bool stopping_ = false;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t jobNumber_ = 0;
    int working_ = 0;
    std::vector<std::thread> threads_;
};

// The pool of the program's runs: a thread for each processor the process may use
// (UsableProcessorCount), started when first asked for.
TWorkerPool& DefaultWorkerPool();
