#pragma once

// MPFR numbers for the tests: the arbitrary-precision library works out the extended arithmetic's
// results a way of its own, independent of the program's code.

#include "Extended.h"

// Before mpfr.h, which declares its functions of intmax_t only where that type is known.
#include <cstdint>

#include <mpfr.h>

#include <ostream>

// An MPFR number of a fixed precision, 64 bits unless told: the extended significand. Every MPFR
// operation rounds its exact result once, to nearest with ties to even for MPFR_RNDN.
class MpfrNumber {
public:
    explicit MpfrNumber(mpfr_prec_t precision = 64) { mpfr_init2(value_, precision); }
    ~MpfrNumber() { mpfr_clear(value_); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

private:
    mpfr_t value_;
};

// The value (-1)^Negative × Significand × 2^Exponent, exactly (64 bits of precision hold it).
inline void SetParts(MpfrNumber& number, const ExtendedParts& parts)
{
    mpfr_set_uj(number.get(), parts.Significand, MPFR_RNDN);
    mpfr_mul_2si(number.get(), number.get(), parts.Exponent, MPFR_RNDN);
    if (parts.Negative)
        mpfr_neg(number.get(), number.get(), MPFR_RNDN);
}

// The parts of a number of at most 64 significant bits.
inline ExtendedParts PartsOf(const MpfrNumber& number)
{
    const bool negative = mpfr_signbit(number.get()) != 0;
    if (mpfr_zero_p(number.get()))
        return {negative, 0, 0};
    const mpfr_exp_t exponent = mpfr_get_exp(number.get()); // number = f × 2^exponent, 1/2 <= |f| < 1
    MpfrNumber significand;
    mpfr_abs(significand.get(), number.get(), MPFR_RNDN);
    mpfr_mul_2si(significand.get(), significand.get(), 64 - exponent, MPFR_RNDN);
    return {negative, mpfr_get_uj(significand.get(), MPFR_RNDN), static_cast<int>(exponent) - 64};
}

inline void PrintTo(const ExtendedParts& parts, std::ostream* os)
{
    *os << (parts.Negative ? "-" : "+") << "0x" << std::hex << parts.Significand << std::dec << " × 2^"
        << parts.Exponent;
}
