#pragma once

#include <bit>
#include <compare>
#include <cstdint>

// An unsigned 128-bit integer of two 64-bit halves, for exact intermediate results: the extended
// real's full product of two 64-bit significands, a significand shifted left for a quotient of 64
// bits, sums with 63 bits of room below; and the canvas's ellipse test, whose products of squares
// reach 128 bits. Only what that arithmetic needs is here, in
// standard C++ alone: 32-bit targets (armhf, i386) have no wider integer type, and one code path
// on every target means the one that is tested natively is the one that runs there. The halves
// are held as numbers, never as bytes, so nothing depends on byte order.
class Uint128 {
public:
    constexpr Uint128() = default;
    constexpr Uint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}
    constexpr explicit Uint128(std::uint64_t low) : low_(low) {}

    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }

    // The exact product of two 64-bit numbers, from four products of 32-bit halves:
    // a·b = aH·bH·2^64 + (aH·bL + aL·bH)·2^32 + aL·bL. Each partial product is below 2^64; the
    // middle column gathers the top of aL·bL and the bottoms of the two cross products, at most
    // 3·(2^32 - 1), and its carry goes into the high half with the tops of the cross products.
    static constexpr Uint128 Product(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t aHigh = a >> 32;
        const std::uint64_t aLow = a & kLow32;
        const std::uint64_t bHigh = b >> 32;
        const std::uint64_t bLow = b & kLow32;
        const std::uint64_t lowLow = aLow * bLow;
        const std::uint64_t lowHigh = aLow * bHigh;
        const std::uint64_t highLow = aHigh * bLow;
        const std::uint64_t highHigh = aHigh * bHigh;
        const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLow32) + (highLow & kLow32);
        return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & kLow32)};
    }

    // The quotient and remainder of *this ÷ divisor, where the quotient fits in 64 bits: the high
    // half is below the divisor (so the divisor is not zero).
    struct Division {
        std::uint64_t Quotient;
        std::uint64_t Remainder;
    };
    constexpr Division DividedBy(std::uint64_t divisor) const
    {
        // Long division in base 2^32 (Knuth's algorithm D for a divisor of two digits), so that
        // every step divides 64 bits by 32. The divisor is first shifted until its top bit is set,
        // and the dividend with it; then each estimate of a quotient digit from the leading digits
        // is at most 2 too large, and comparing its product with the divisor's low digit against
        // what remains corrects it exactly: with two digits that comparison covers the whole
        // divisor, so no step ever has to add the divisor back.
        const int shift = std::countl_zero(divisor);
        const std::uint64_t v = divisor << shift;
        const std::uint64_t vHigh = v >> 32;
        const std::uint64_t vLow = v & kLow32;
        // The dividend shifted likewise: its top 64 bits stay below v, and the bits shifted out of
        // the high half are zero because it is below the divisor.
        const std::uint64_t top = shift == 0 ? high_ : (high_ << shift) | (low_ >> (64 - shift));
        const std::uint64_t bottom = low_ << shift;
        const std::uint64_t digit1 = bottom >> 32;
        const std::uint64_t digit0 = bottom & kLow32;

        const std::uint64_t q1 = QuotientDigit(top, digit1, vHigh, vLow);
        // top·2^32 + digit1 - q1·v, below v: computed modulo 2^64, where it fits.
        const std::uint64_t partial = (top << 32) + digit1 - q1 * v;
        const std::uint64_t q0 = QuotientDigit(partial, digit0, vHigh, vLow);
        const std::uint64_t remainder = (partial << 32) + digit0 - q0 * v;
        return {(q1 << 32) | q0, remainder >> shift};
    }

    // The number of significant bits: 0 for zero, 128 with the top bit set.
    constexpr int BitLength() const
    {
        return high_ != 0 ? 128 - std::countl_zero(high_) : 64 - std::countl_zero(low_);
    }

    // Shifts by 0 to 127 bits; bits shifted out are lost.
    friend constexpr Uint128 operator<<(const Uint128& v, int n)
    {
        if (n == 0)
            return v;
        if (n >= 64)
            return {v.low_ << (n - 64), 0};
        return {(v.high_ << n) | (v.low_ >> (64 - n)), v.low_ << n};
    }
    friend constexpr Uint128 operator>>(const Uint128& v, int n)
    {
        if (n == 0)
            return v;
        if (n >= 64)
            return {0, v.high_ >> (n - 64)};
        return {v.high_ >> n, (v.low_ >> n) | (v.high_ << (64 - n))};
    }

    // Modulo 2^128: the low halves' carry or borrow passes to the high half.
    friend constexpr Uint128 operator+(const Uint128& a, const Uint128& b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr Uint128 operator-(const Uint128& a, const Uint128& b)
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }

    // The high half first, as the members are declared: the order of the numbers.
    friend constexpr bool operator==(const Uint128&, const Uint128&) = default;
    friend constexpr std::strong_ordering operator<=>(const Uint128&, const Uint128&) = default;

private:
    static constexpr std::uint64_t kLow32 = 0xFFFFFFFF;

    // One digit of the quotient: (remainder·2^32 + digit) ÷ v, where remainder < v = vHigh·2^32 +
    // vLow with vHigh >= 2^31, so the digit is below 2^32. The estimate remainder ÷ vHigh is never
    // too small, and as remainder < (vHigh + 1)·2^32 it is at most 2^32 + 1. It is too large
    // exactly while its product with v exceeds the dividend; as estimate·v = estimate·vHigh·2^32 +
    // estimate·vLow, that is while estimate·vLow > rest·2^32 + digit, with rest = remainder -
    // estimate·vHigh. The left side is at most (2^32 + 1)·(2^32 - 1) < 2^64 and the right side
    // fits while rest < 2^32; once rest reaches 2^32 the right side exceeds every such product, and
    // the estimate is right. (Knuth shows it takes at most two steps.)
    static constexpr std::uint64_t QuotientDigit(std::uint64_t remainder, std::uint64_t digit, std::uint64_t vHigh,
                                                 std::uint64_t vLow)
    {
        std::uint64_t estimate = remainder / vHigh;
        std::uint64_t rest = remainder - estimate * vHigh;
        while (rest <= kLow32 && estimate * vLow > ((rest << 32) | digit)) {
            --estimate;
            rest += vHigh;
        }
        return estimate;
    }

    // Declared high first: the defaulted comparisons compare the members in this order.
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};
