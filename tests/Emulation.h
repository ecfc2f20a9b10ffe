#pragma once

#include <cstdlib>

// The number of random cases a test runs: `cases` in a native build, fewer under an emulator,
// where MONTECARLO_RANDOM_SCALE (a divisor) says by how much. Constructed cases are never scaled.
inline int ScaledForEmulation(int cases)
{
    const char* const scale = std::getenv("MONTECARLO_RANDOM_SCALE");
    const int divisor = scale != nullptr ? std::atoi(scale) : 1;
    return divisor > 1 ? cases / divisor : cases;
}
