#include "Extended.h"

#include "BitCast.h"
#include "Uint128.h"

namespace {

constexpr int kSignificandBits = 64;

// Whether dropping the low `drop` bits of `wide` (1 <= drop <= 127) must round the rest up: to
// nearest, ties to the even neighbour. `sticky` says that nonzero bits lie below `wide` as well, so
// that what is dropped exceeds a tie when it equals one.
bool RoundsUp(const Uint128& wide, int drop, bool sticky)
{
    // The dropped bits moved to the top: a half is the top bit alone.
    const Uint128 dropped = wide << (128 - drop);
    const Uint128 half{std::uint64_t{1} << 63, 0};
    const bool odd = ((wide >> drop).Low() & 1) != 0;
    return dropped > half || (dropped == half && (sticky || odd));
}

// The value (-1)^negative × (wide + ε) × 2^exponent, with 0 < ε < 1 where `sticky` and ε = 0
// otherwise, rounded to 64 significant bits. A sticky value has more than 64 bits in `wide`.
ExtendedParts Rounded(bool negative, const Uint128& wide, int exponent, bool sticky)
{
    const int length = wide.BitLength();
    if (length == 0)
        return {negative, 0, 0};
    if (length <= kSignificandBits) {
        const int shift = kSignificandBits - length;
        return {negative, wide.Low() << shift, exponent - shift};
    }
    const int drop = length - kSignificandBits;
    const std::uint64_t kept = (wide >> drop).Low(); // exactly 64 bits
    if (!RoundsUp(wide, drop, sticky))
        return {negative, kept, exponent + drop};
    if (kept == ~std::uint64_t{0}) // rounded up to a power of two
        return {negative, std::uint64_t{1} << 63, exponent + drop + 1};
    return {negative, kept + 1, exponent + drop};
}

bool IsZero(const ExtendedParts& v)
{
    return v.Significand == 0;
}

// Compares magnitudes of nonzero values: both significands are normalised, so the exponent
// decides first.
int CompareMagnitudes(const ExtendedParts& a, const ExtendedParts& b)
{
    if (a.Exponent != b.Exponent)
        return a.Exponent < b.Exponent ? -1 : 1;
    if (a.Significand != b.Significand)
        return a.Significand < b.Significand ? -1 : 1;
    return 0;
}

ExtendedParts PartsOf(double value)
{
    const auto bits = BitCast<std::uint64_t>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // A normal double is 1.fraction × 2^(biased - 1023), a subnormal 0.fraction × 2^-1022.
    const std::uint64_t significand = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
    const int exponent = (biased != 0 ? biased : 1) - 1023 - 52;
    return Rounded((bits >> 63) != 0, Uint128{significand}, exponent, false); // exact: at most 53 bits
}

ExtendedParts PartsOf(std::int64_t value)
{
    // The magnitude in unsigned arithmetic: the smallest int64 has no positive counterpart.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Rounded(value < 0, Uint128{magnitude}, 0, false); // exact: at most 64 bits
}

} // namespace

Extended::Extended(double value) : Extended(PartsOf(value)) {}

Extended::Extended(std::int64_t value) : Extended(PartsOf(value)) {}

Extended operator*(const Extended& a, const Extended& b)
{
    // The 128-bit product of two 64-bit significands is exact; one rounding follows.
    return Extended(Rounded(a.negative_ != b.negative_, Uint128::Product(a.significand_, b.significand_),
                                a.exponent_ + b.exponent_, false));
}

Extended operator/(const Extended& a, const Extended& b)
{
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0)
        return Extended(ExtendedParts{negative, 0, 0});
    // Both significands lie in [2^63, 2^64). Shifting the dividend so that the integer quotient
    // has 64 bits (a·2^63 ÷ b < 2^64 where a >= b, a·2^64 ÷ b < 2^64 where a < b: the high half
    // stays below the divisor), and doubling the remainder for one bit more, gives that bit (the
    // half) and whether anything lies below it.
    const int shift = a.significand_ >= b.significand_ ? 63 : 64;
    const Uint128::Division division = (Uint128{a.significand_} << shift).DividedBy(b.significand_);
    const Uint128 twiceRemainder = Uint128{division.Remainder} << 1;
    const bool half = twiceRemainder >= Uint128{b.significand_};
    const bool sticky = twiceRemainder != (half ? Uint128{b.significand_} : Uint128{0});
    return Extended(Rounded(negative, (Uint128{division.Quotient} << 1) + Uint128{half ? 1u : 0u},
                                a.exponent_ - b.exponent_ - shift - 1, sticky));
}

Extended operator+(const Extended& a, const Extended& b)
{
    const ExtendedParts pa = a.Parts();
    const ExtendedParts pb = b.Parts();
    if (IsZero(pa) && IsZero(pb))
        return Extended(ExtendedParts{pa.Negative && pb.Negative, 0, 0}); // -0 only from -0 + -0
    if (IsZero(pb))
        return a;
    if (IsZero(pa))
        return b;
    const bool aLarger = CompareMagnitudes(pa, pb) >= 0;
    const ExtendedParts& large = aLarger ? pa : pb;
    const ExtendedParts& small = aLarger ? pb : pa;
    // The larger significand at bits 126 to 63, room for a carry above and 63 bits below; the
    // smaller shifted right by the difference of the exponents, what falls off kept as `sticky`.
    // A cancellation takes at most one bit when anything falls off (the exponents then differ by
    // more than 63), so the rounding position stays far above the sticky bits.
    const int difference = large.Exponent - small.Exponent;
    const Uint128 larger = Uint128{large.Significand} << 63;
    const Uint128 smaller = Uint128{small.Significand} << 63;
    Uint128 aligned;
    bool sticky = true;
    if (difference < 127) {
        aligned = smaller >> difference;
        sticky = (aligned << difference) != smaller; // bits fell off
    }
    const int exponent = large.Exponent - 63;
    if (large.Negative == small.Negative)
        return Extended(Rounded(large.Negative, larger + aligned, exponent, sticky));
    if (larger == aligned && !sticky)
        return Extended(); // x + (-x) is +0
    // larger - aligned - ε, with 0 < ε < 1 when sticky, is (larger - aligned - 1) + (1 - ε).
    return Extended(Rounded(large.Negative, larger - aligned - Uint128{sticky ? 1u : 0u}, exponent, sticky));
}

bool operator<=(const Extended& a, const Extended& b)
{
    const ExtendedParts pa = a.Parts();
    const ExtendedParts pb = b.Parts();
    // -1, 0 or 1: zero has no sign here, -0 <= +0 as +0 <= -0.
    const int signA = IsZero(pa) ? 0 : pa.Negative ? -1 : 1;
    const int signB = IsZero(pb) ? 0 : pb.Negative ? -1 : 1;
    if (signA != signB)
        return signA < signB;
    return signA == 0 || signA * CompareMagnitudes(pa, pb) <= 0;
}

double Extended::ToDouble() const
{
    const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
    if (significand_ == 0)
        return BitCast<double>(sign);
    // The double keeps 53 bits from the top one at 2^top, fewer below 2^-1022 (subnormals), and
    // none below 2^-1075: anything smaller than half the least subnormal rounds to zero. The bits
    // are put together by hand, so that no floating-point operation, and no mode a thread set for
    // them (flushing subnormals to zero, say), takes part.
    const int top = exponent_ + 63;
    const int drop = top >= -1022 ? 64 - 53 : 64 - 53 + (-1022 - top);
    if (drop > 64)
        return BitCast<double>(sign);
    const Uint128 wide{significand_};
    std::uint64_t kept = (wide >> drop).Low() + (RoundsUp(wide, drop, false) ? 1 : 0);
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
    if (top < -1022) {
        // kept × 2^-1074: a subnormal's bits are kept itself, and a kept that rounded up to 2^52
        // reads as the least normal double, as it should.
        return BitCast<double>(sign | kept);
    }
    // kept × 2^(exponent_ + drop) with kept in [2^52, 2^53], 2^53 where the rounding carried.
    int biased = exponent_ + drop + 52 + 1023;
    if (kept == 2 * kHidden) {
        kept = kHidden;
        ++biased;
    }
    if (biased >= 2047)
        return BitCast<double>(sign | std::uint64_t{2047} << 52); // beyond the largest double
    return BitCast<double>(sign | std::uint64_t(biased) << 52 | (kept - kHidden));
}

std::int64_t Extended::RoundToInteger() const
{
    if (significand_ == 0 || exponent_ < -64)
        return 0; // below 1/2
    std::uint64_t magnitude = 0;
    if (exponent_ >= 0) {
        magnitude = significand_ << exponent_; // only -2^63 lies in range here
    } else {
        const Uint128 wide{significand_};
        magnitude = (wide >> -exponent_).Low() + (RoundsUp(wide, -exponent_, false) ? 1 : 0);
    }
    return negative_ ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}
