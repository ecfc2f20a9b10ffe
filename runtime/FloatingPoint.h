#pragma once

#include <cfenv>
#include <cstdint>

// For its lifetime, the calling thread computes in the default floating-point environment:
// rounding to nearest, no exception trapped, subnormals kept; the environment it had comes back
// afterwards. The run's double arithmetic is proved exact for that environment alone, and a thread
// may come with another: one the interface thread's owner set up, or the one a thread of the
// operating system starts with.
class TDefaultFloatingPoint {
public:
    TDefaultFloatingPoint();
    ~TDefaultFloatingPoint();
    TDefaultFloatingPoint(const TDefaultFloatingPoint&) = delete;
    TDefaultFloatingPoint& operator=(const TDefaultFloatingPoint&) = delete;

private:
    std::fenv_t saved_;
#if defined(__x86_64__)
    // Saved by hand too: MinGW's fenv leaves parts of them out (see FloatingPoint.cpp).
    std::uint16_t savedX87Control_ = 0;
    std::uint32_t savedMxcsr_ = 0;
#endif
};
