#pragma once

#include <chrono>
#include <thread>

// Waits, up to ten seconds, until done() holds: a state that never comes fails the test instead of
// hanging it.
template <class Condition>
bool WaitFor(const Condition& done)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}
