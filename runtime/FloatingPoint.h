#pragma once

#include <cfenv>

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
};
