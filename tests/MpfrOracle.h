#pragma once

// The run's arithmetic worked out by MPFR instead of Extended: each operation at 64 bits, rounded
// to nearest with ties to even, and from there to double or to an integer as the run rounds.

#include "Mpfr.h"
#include "PointPlot.h"

#include <cstdint>
#include <string>

namespace mpfr_oracle {

// A point's stored coordinate: draw × side rounded to `precision` bits, then to double. At 53
// bits the product is rounded once, straight to double: what a machine without the 64-bit step
// gets.
inline double Coordinate(double draw, std::int32_t side, mpfr_prec_t precision = 64)
{
    MpfrNumber product(precision);
    mpfr_set_d(product.get(), draw, MPFR_RNDN);
    mpfr_mul_si(product.get(), product.get(), side, MPFR_RNDN);
    return mpfr_get_d(product.get(), MPFR_RNDN);
}

// ((coordinate × 200) ÷ side) + offset, then the nearest integer, halves to the even one.
inline long Pixel(double coordinate, std::int32_t side, int offset)
{
    MpfrNumber scaled;
    mpfr_set_d(scaled.get(), coordinate, MPFR_RNDN);
    mpfr_mul_si(scaled.get(), scaled.get(), kSquareSize, MPFR_RNDN);
    mpfr_div_si(scaled.get(), scaled.get(), side, MPFR_RNDN);
    mpfr_add_si(scaled.get(), scaled.get(), offset, MPFR_RNDN);
    mpfr_rint(scaled.get(), scaled.get(), MPFR_RNDN);
    return mpfr_get_si(scaled.get(), MPFR_RNDN);
}

// Whether (coordinate × 200) ÷ side lands exactly on a half.
inline bool OnAPixelHalf(double coordinate, std::int32_t side)
{
    MpfrNumber twiceScaled;
    mpfr_set_d(twiceScaled.get(), coordinate, MPFR_RNDN);
    mpfr_mul_si(twiceScaled.get(), twiceScaled.get(), kSquareSize, MPFR_RNDN);
    mpfr_div_si(twiceScaled.get(), twiceScaled.get(), side, MPFR_RNDN);
    mpfr_mul_2ui(twiceScaled.get(), twiceScaled.get(), 1, MPFR_RNDN); // exact
    MpfrNumber half;
    mpfr_div_2ui(half.get(), twiceScaled.get(), 1, MPFR_RNDN);
    return mpfr_integer_p(twiceScaled.get()) != 0 && mpfr_integer_p(half.get()) == 0;
}

// x² + y² against the exact side², which 64 bits hold: negative, zero or positive.
inline int CompareWithTheCircle(double x, double y, std::int32_t side)
{
    MpfrNumber squares;
    MpfrNumber ySquared;
    MpfrNumber bound;
    mpfr_set_d(squares.get(), x, MPFR_RNDN);
    mpfr_sqr(squares.get(), squares.get(), MPFR_RNDN);
    mpfr_set_d(ySquared.get(), y, MPFR_RNDN);
    mpfr_sqr(ySquared.get(), ySquared.get(), MPFR_RNDN);
    mpfr_add(squares.get(), squares.get(), ySquared.get(), MPFR_RNDN);
    mpfr_set_sj(bound.get(), std::int64_t{side} * side, MPFR_RNDN);
    return mpfr_cmp(squares.get(), bound.get());
}

inline bool Inside(double x, double y, std::int32_t side)
{
    return CompareWithTheCircle(x, y, side) <= 0;
}

inline PlottedPoint PlotPoint(double drawX, double drawY, std::int32_t side)
{
    const double x = Coordinate(drawX, side);
    const double y = Coordinate(drawY, side);
    return {static_cast<int>(Pixel(x, side, kSquareLeft)), static_cast<int>(Pixel(y, side, kSquareTop)),
            Inside(x, y, side)};
}

// 4 × inside ÷ points rounded to `precision` bits, then to double.
inline double PiEstimate(std::int32_t inside, std::int32_t points, mpfr_prec_t precision = 64)
{
    MpfrNumber quotient(precision);
    mpfr_set_sj(quotient.get(), std::int64_t{4} * inside, MPFR_RNDN);
    mpfr_div_si(quotient.get(), quotient.get(), points, MPFR_RNDN);
    return mpfr_get_d(quotient.get(), MPFR_RNDN);
}

// A positive estimate as the run writes it, with "." as the separator: the double's exact decimal
// value cut after 16 significant digits, rounded up to 15 when the 16th is 5 or more, trailing
// zeros dropped, in fixed notation (every estimate but 0 lies between 10^-4 and 4).
inline std::string EstimateText(double value)
{
    MpfrNumber exact(53);
    mpfr_set_d(exact.get(), value, MPFR_RNDN);
    mpfr_exp_t exponent = 0; // value = 0.d1d2d3... × 10^exponent
    char* cut = mpfr_get_str(nullptr, &exponent, 10, 16, exact.get(), MPFR_RNDZ);
    std::string digits(cut, 15);
    const bool roundsUp = cut[15] >= '5';
    mpfr_free_str(cut);
    if (roundsUp) {
        auto k = digits.size();
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[k - 1];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    if (exponent <= 0)
        return "0." + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent);
    if (digits.size() <= whole)
        return digits + std::string(whole - digits.size(), '0');
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

} // namespace mpfr_oracle
