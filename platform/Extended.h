#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The run-time library's extended real: arithmetic with a 64-bit significand, every result
// rounded to nearest with ties to even, as the x87 unit computes at its 64-bit precision. Only the
// operations a run needs are here: a double or an integer taken exactly, the product, quotient and
// sum of two values, comparison, and rounding to a double or to an integer.
//
// Extended is the x87 `long double` where the processor has that unit (x86-64), and SoftExtended,
// the same results computed with integers, everywhere else: there `long double` is the 128-bit
// IEEE type or plain double, whose single or coarser rounding moves values that the 64-bit
// rounding puts exactly on a pixel half or on the circle.

// The sign, significand and exponent of a value: (-1)^Negative × Significand × 2^Exponent, the
// significand's top bit set unless the value is zero (then Significand and Exponent are 0).
struct ExtendedParts {
    bool Negative = false;
    std::uint64_t Significand = 0;
    int Exponent = 0;

    friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

// The software form. The exponent is an int, wider than the x87 unit's 15 bits, which no operation
// here leaves: results of doubles and 32-bit integers stay far inside both ranges, so both forms
// round alike. Operands are finite; nothing is divided by zero.
class SoftExtended {
public:
    SoftExtended() = default; // +0
    explicit SoftExtended(double value);
    explicit SoftExtended(std::int64_t value);
    explicit SoftExtended(std::int32_t value) : SoftExtended(std::int64_t{value}) {}

    friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
    friend bool operator<=(const SoftExtended& a, const SoftExtended& b);

    // Rounded to nearest, ties to even: to the double grid (subnormals included), or to an integer
    // (the value must lie within the 64-bit signed range).
    double ToDouble() const;
    std::int64_t RoundToInteger() const;

    ExtendedParts Parts() const { return {negative_, significand_, exponent_}; }

private:
    explicit SoftExtended(const ExtendedParts& parts)
        : negative_(parts.Negative), significand_(parts.Significand), exponent_(parts.Exponent)
    {
    }

    bool negative_ = false;
    std::uint64_t significand_ = 0;
    int exponent_ = 0;
};

#if defined(__x86_64__)

static_assert(LDBL_MANT_DIG == 64, "the x87 type keeps a 64-bit significand");

// The x87 form: every operation one instruction of the unit, which Linux runs at 64-bit precision,
// rounding to nearest.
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

using Extended = X87Extended;

#else

using Extended = SoftExtended;

#endif
