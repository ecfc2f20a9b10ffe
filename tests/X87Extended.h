#pragma once

// The x87 unit's own extended arithmetic, against which the tests hold the run-time library's
// integer form on x86-64: every operation one instruction of the unit, which computes at 64-bit
// precision, rounding to nearest, in a thread whose control word Linux set up (0x037F).

#include "Extended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)

static_assert(LDBL_MANT_DIG == 64, "the x87 type keeps a 64-bit significand");

class X87Extended {
public:
    X87Extended() = default;
    explicit X87Extended(double value) : value_(value) {}
    explicit X87Extended(std::int64_t value) : value_(static_cast<long double>(value)) {}
    explicit X87Extended(std::int32_t value) : value_(value) {}

    friend X87Extended operator*(X87Extended a, X87Extended b) { return X87Extended(a.value_ * b.value_); }
    friend X87Extended operator/(X87Extended a, X87Extended b) { return X87Extended(a.value_ / b.value_); }
    friend X87Extended operator+(X87Extended a, X87Extended b) { return X87Extended(a.value_ + b.value_); }
    friend bool operator<=(X87Extended a, X87Extended b) { return a.value_ <= b.value_; }

    double ToDouble() const { return static_cast<double>(value_); }
    // llrint rounds in the current mode: to nearest, halves to the even neighbour.
    std::int64_t RoundToInteger() const { return static_cast<std::int64_t>(std::llrint(value_)); }

    ExtendedParts Parts() const
    {
        if (value_ == 0)
            return {std::signbit(value_), 0, 0};
        int exponent = 0;
        const long double fraction = std::frexp(std::fabs(value_), &exponent); // in [1/2, 1)
        return {std::signbit(value_), static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
    }

private:
    explicit X87Extended(long double value) : value_(value) {}

    long double value_ = 0;
};

#endif
