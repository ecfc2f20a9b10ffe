#pragma once

#include <system_error>
#include <thread>

// The thread counts runs are made on: one, the calling thread alone; two; and an odd number beyond
// the cores of most machines, whose chunks then end in every order.
inline constexpr int kThreadCounts[] = {1, 2, 7};

// Whether this process can start a thread at all: a WebAssembly build without threads cannot, and
// its pools run every job on the calling thread.
inline bool ThreadsStart()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
