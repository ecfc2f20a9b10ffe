#include "FloatingPoint.h"
#include "HostileFloatingPoint.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

namespace {

// Inside the guard a thread computes in the default environment, whatever it came with, and gets
// its own back afterwards.
TEST(DefaultFloatingPoint, HoldsForItsLifetimeAndPutsBackWhatWasThere)
{
    if (!HostileFloatingPoint::kPossible)
        GTEST_SKIP() << "this machine computes in the default floating-point environment alone";
    const HostileFloatingPoint hostile;
    ASSERT_TRUE(HostileFloatingPoint::InForce()) << "the test's premise";
    // Rounding toward zero: 1 + 2^-53·1.5 would round up to nearest.
    volatile double tiny = 0x1.8p-53;
    EXPECT_EQ(1.0 + tiny, 1.0);
    {
        const TDefaultFloatingPoint standard;
        EXPECT_TRUE(HostileFloatingPoint::DefaultInForce());
        EXPECT_EQ(1.0 + tiny, 1.0 + 0x1.0p-52);
        // Subnormal results are kept, not flushed.
        volatile double smallest = std::numeric_limits<double>::min();
        EXPECT_EQ(smallest / 4, std::numeric_limits<double>::min() / 4);
        EXPECT_GT(smallest / 4, 0.0);
    }
    EXPECT_TRUE(HostileFloatingPoint::InForce());
}

} // namespace
