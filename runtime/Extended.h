#pragma once

#include <cstdint>

// The run-time library's extended real: arithmetic with a 64-bit significand, every result
// rounded to nearest with ties to even, as the x87 unit computes at its 64-bit precision. Only the
// operations a run needs are here: a double or an integer taken exactly, the product, quotient and
// sum of two values, comparison, and rounding to a double or to an integer.
//
// It is computed with integers on every processor. The x87 unit's `long double` would give the
// same results only at the precision and rounding a thread's control word happens to ask for (a
// thread that Windows starts computes at 53 bits), and elsewhere `long double` is the 128-bit IEEE
// type or plain double, whose single or coarser rounding moves values that the 64-bit rounding
// puts exactly on a pixel half or on the circle. Values are decided this way only for the rare
// points too close to a half or to the circle for double arithmetic, so the cost does not show.

// The sign, significand and exponent of a value: (-1)^Negative × Significand × 2^Exponent, the
// significand's top bit set unless the value is zero (then Significand and Exponent are 0).
struct ExtendedParts {
    bool Negative = false;
    std::uint64_t Significand = 0;
    int Exponent = 0;

    friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

// The one form on every processor: integers alone decide every result, so that neither the
// processor's floating-point unit nor the state a thread left it in can change one. The exponent is
// an int, wider than the x87 unit's 15 bits, which no operation here leaves: results of doubles and
// 32-bit integers stay far inside both ranges, so it rounds as the x87 unit does. Operands are
// finite; nothing is divided by zero.
class Extended {
public:
    Extended() = default; // +0
    explicit Extended(double value);
    explicit Extended(std::int64_t value);
    explicit Extended(std::int32_t value) : Extended(std::int64_t{value}) {}

    friend Extended operator*(const Extended& a, const Extended& b);
    friend Extended operator/(const Extended& a, const Extended& b);
    friend Extended operator+(const Extended& a, const Extended& b);
    friend bool operator<=(const Extended& a, const Extended& b);

    // Rounded to nearest, ties to even: to the double grid (subnormals included), or to an integer
    // (the value must lie within the 64-bit signed range).
    double ToDouble() const;
    std::int64_t RoundToInteger() const;

    ExtendedParts Parts() const { return {negative_, significand_, exponent_}; }

private:
    explicit Extended(const ExtendedParts& parts)
        : negative_(parts.Negative), significand_(parts.Significand), exponent_(parts.Exponent)
    {
    }

    bool negative_ = false;
    std::uint64_t significand_ = 0;
    int exponent_ = 0;
};
