// The extended real, Extended, which every target computes with in integers alone: on constructed
// operands whose results sit on or beside a rounding tie, each row with the result it records; on
// many random operands against MPFR at 64 bits of precision, where the machine has it; and on
// x86-64, rows and random operands alike, against the x87 unit (X87Extended), whose arithmetic at
// 64-bit precision it reproduces. Beneath it the 128-bit integer it computes with (Uint128), at
// that integer's own edges. Where the machine has MPFR, every row's recorded result is checked
// against it as well, so a wrong row fails too.

#include "BitCast.h"
#include "Emulation.h"
#include "Extended.h"
#include "Uint128.h"
#include "X87Extended.h"

#if MONTECARLO_WITH_MPFR
#include "Mpfr.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>

// Beside Uint128, in the global namespace, for GoogleTest to find it by the argument's type: the
// high half, a colon, the low half.
void PrintTo(const Uint128& value, std::ostream* os)
{
    *os << "0x" << std::hex << value.High() << ":" << value.Low() << std::dec;
}

namespace {

// Builds the value of `parts` as an Extended or an X87Extended through exact operations on
// doubles: the significand from its two 32-bit halves, then powers of two, then the sign.
template <class E>
E Build(const ExtendedParts& parts)
{
    E value = E(static_cast<double>(parts.Significand >> 32)) * E(0x1.0p32) +
              E(static_cast<double>(parts.Significand & 0xFFFFFFFFu));
    int exponent = parts.Exponent;
    for (; exponent < -1000; exponent += 1000)
        value = value * E(0x1.0p-1000);
    for (; exponent > 1000; exponent -= 1000)
        value = value * E(0x1.0p1000);
    value = value * E(std::ldexp(1.0, exponent));
    return parts.Negative ? value * E(-1.0) : value;
}

std::uint64_t Bits(double value)
{
    return BitCast<std::uint64_t>(value);
}

#if MONTECARLO_WITH_MPFR
MpfrNumber& Set(MpfrNumber& number, const ExtendedParts& parts)
{
    SetParts(number, parts);
    return number;
}
#endif

// Shorthands for the rows: a positive and a negative value of a significand and exponent.
constexpr ExtendedParts Pos(std::uint64_t significand, int exponent)
{
    return {false, significand, exponent};
}
constexpr ExtendedParts Neg(std::uint64_t significand, int exponent)
{
    return {true, significand, exponent};
}
constexpr ExtendedParts kZero{false, 0, 0};
constexpr ExtendedParts kNegativeZero{true, 0, 0};
constexpr ExtendedParts kOne = Pos(0x8000000000000000, -63);
constexpr ExtendedParts kOneAndAHalf = Pos(0xC000000000000000, -63);

// ---- Products, quotients and sums --------------------------------------------------------------

enum class Operation { Multiply, Divide, Add };

template <class E>
ExtendedParts Apply(Operation operation, const ExtendedParts& a, const ExtendedParts& b)
{
    switch (operation) {
    case Operation::Multiply:
        return (Build<E>(a) * Build<E>(b)).Parts();
    case Operation::Divide:
        return (Build<E>(a) / Build<E>(b)).Parts();
    case Operation::Add:
        break;
    }
    return (Build<E>(a) + Build<E>(b)).Parts();
}

#if MONTECARLO_WITH_MPFR
ExtendedParts ApplyByMpfr(Operation operation, const ExtendedParts& a, const ExtendedParts& b)
{
    MpfrNumber x;
    MpfrNumber y;
    MpfrNumber result;
    Set(x, a);
    Set(y, b);
    switch (operation) {
    case Operation::Multiply:
        mpfr_mul(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Divide:
        mpfr_div(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    case Operation::Add:
        mpfr_add(result.get(), x.get(), y.get(), MPFR_RNDN);
        break;
    }
    return PartsOf(result);
}
#endif

struct OperationRow {
    const char* name;
    Operation operation;
    ExtendedParts a;
    ExtendedParts b;
    ExtendedParts expected;
};
void PrintTo(const OperationRow& row, std::ostream* os) { *os << row.name; }

class ExtendedOperation : public testing::TestWithParam<OperationRow> {};

TEST_P(ExtendedOperation, RoundsToNearestEven)
{
    const OperationRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    EXPECT_EQ(ApplyByMpfr(row.operation, row.a, row.b), row.expected) << "the row's expectation, by MPFR";
#endif
    EXPECT_EQ(Apply<Extended>(row.operation, row.a, row.b), row.expected) << "Extended";
#if defined(__x86_64__)
    EXPECT_EQ(Apply<X87Extended>(row.operation, row.a, row.b), row.expected) << "X87Extended";
#endif
}

// Values in [1, 2) have the significand's last bit at 2^-63: "ulp" below is that unit.
INSTANTIATE_TEST_SUITE_P(Multiply, ExtendedOperation, testing::Values(
    // 1.5 × 5 = 7.5, exact.
    OperationRow{"Exact", Operation::Multiply, kOneAndAHalf, Pos(0xA000000000000000, -61),
                 Pos(0xF000000000000000, -61)},
    // (1 + 1 ulp) × 1.5 = 1.5 + 1.5 ulp: a tie between 1.5 + 1 ulp and the even 1.5 + 2 ulp.
    OperationRow{"TieUpToEven", Operation::Multiply, Pos(0x8000000000000001, -63), kOneAndAHalf,
                 Pos(0xC000000000000002, -63)},
    // (1 + 3 ulp) × 1.5 = 1.5 + 4.5 ulp: a tie between the even 1.5 + 4 ulp and 1.5 + 5 ulp.
    OperationRow{"TieDownToEven", Operation::Multiply, Pos(0x8000000000000003, -63), kOneAndAHalf,
                 Pos(0xC000000000000004, -63)},
    // (1 + 1 ulp) × (1.5 + 1 ulp) = 1.5 + 2.5 ulp + 2^-126: just above a tie, up to 1.5 + 3 ulp.
    OperationRow{"AboveTieUp", Operation::Multiply, Pos(0x8000000000000001, -63), Pos(0xC000000000000001, -63),
                 Pos(0xC000000000000003, -63)},
    // (2^64 - 1) × (1 + 1 ulp) = 2^64 + 1 - 2^-63: below the tie at 2^64 + 1, down to 2^64.
    OperationRow{"BelowTieDownToAPowerOfTwo", Operation::Multiply, Pos(0xFFFFFFFFFFFFFFFF, 0),
                 Pos(0x8000000000000001, -63), Pos(0x8000000000000000, 1)},
    OperationRow{"SignsMultiply", Operation::Multiply, Neg(0x8000000000000003, -63), kOneAndAHalf,
                 Neg(0xC000000000000004, -63)},
    OperationRow{"NegativeTimesNegative", Operation::Multiply, Neg(0x8000000000000001, -63), Neg(0xC000000000000000, -63),
                 Pos(0xC000000000000002, -63)},
    OperationRow{"ZeroTimesNegativeIsNegativeZero", Operation::Multiply, kZero, Neg(0xA000000000000000, -61),
                 kNegativeZero}),
    [](const testing::TestParamInfo<OperationRow>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(Divide, ExtendedOperation, testing::Values(
    // 7.5 ÷ 5 = 1.5, exact.
    OperationRow{"Exact", Operation::Divide, Pos(0xF000000000000000, -61), Pos(0xA000000000000000, -61),
                 kOneAndAHalf},
    // 1/3 = 0.0101...: 64 bits 1010...10, then 1 and more: up, to ...AB.
    OperationRow{"OneThirdUp", Operation::Divide, kOne, Pos(0xC000000000000000, -62), Pos(0xAAAAAAAAAAAAAAAB, -65)},
    // 1/7 = 0.001001...: 64 bits 100 100 ... 100 1, then 0: down.
    OperationRow{"OneSeventhDown", Operation::Divide, kOne, Pos(0xE000000000000000, -61),
                 Pos(0x9249249249249249, -66)},
    // 7/3 = 10.0101...: the dividend's significand is the larger one, so the quotient's first bit
    // is worth 2; 64 bits 1001 0101 ... 0101, then 0: down.
    OperationRow{"SevenThirdsDown", Operation::Divide, Pos(0xE000000000000000, -61), Pos(0xC000000000000000, -62),
                 Pos(0x9555555555555555, -62)},
    // 3/5 = 0.1001 1001...: the dividend's significand is the larger; 64 bits 1001 ... 1001, then
    // 1001 again: up, to ...9A.
    OperationRow{"ThreeFifthsUp", Operation::Divide, Pos(0xC000000000000000, -62), Pos(0xA000000000000000, -61),
                 Pos(0x999999999999999A, -64)},
    // 5/3 = 1.1010...: 64 bits 1101 0101 ... 0101, then 0: down.
    OperationRow{"FiveThirdsDown", Operation::Divide, Pos(0xA000000000000000, -61), Pos(0xC000000000000000, -62),
                 Pos(0xD555555555555555, -63)},
    OperationRow{"NegativeDividend", Operation::Divide, Neg(0x8000000000000000, -63), Pos(0xC000000000000000, -62),
                 Neg(0xAAAAAAAAAAAAAAAB, -65)},
    OperationRow{"NegativeDivisor", Operation::Divide, kOne, Neg(0xC000000000000000, -62),
                 Neg(0xAAAAAAAAAAAAAAAB, -65)},
    // 0 ÷ -3: the quotient of the run's estimate for no point inside and a negative count.
    OperationRow{"ZeroByNegativeIsNegativeZero", Operation::Divide, kZero, Neg(0xC000000000000000, -62),
                 kNegativeZero},
    OperationRow{"NegativeZeroByNegativeIsZero", Operation::Divide, kNegativeZero, Neg(0xC000000000000000, -62),
                 kZero}),
    [](const testing::TestParamInfo<OperationRow>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(Add, ExtendedOperation, testing::Values(
    // 1.5 + 2.5 = 4: a carry into a new leading bit, exact.
    OperationRow{"CarryExact", Operation::Add, kOneAndAHalf, Pos(0xA000000000000000, -62), Pos(0x8000000000000000, -61)},
    // 2^63 + 1: exponents 63 apart, still exact.
    OperationRow{"SixtyThreeApartExact", Operation::Add, Pos(0x8000000000000000, 0), kOne, Pos(0x8000000000000001, 0)},
    // 2^64 + 1: a tie between the even 2^64 and 2^64 + 2.
    OperationRow{"TieDownToEven", Operation::Add, Pos(0x8000000000000000, 1), kOne, Pos(0x8000000000000000, 1)},
    // 2^64 + 3: a tie between 2^64 + 2 and the even 2^64 + 4.
    OperationRow{"TieUpToEven", Operation::Add, Pos(0x8000000000000001, 1), kOne, Pos(0x8000000000000002, 1)},
    // (2^64 - 1) + 1/2: a tie that rounds up to 2^64, a carry out of the rounding.
    OperationRow{"TieUpCarriesToAPowerOfTwo", Operation::Add, Pos(0xFFFFFFFFFFFFFFFF, 0),
                 Pos(0x8000000000000000, -64), Pos(0x8000000000000000, 1)},
    // (2^64 - 2) + 1/2: the same tie, already even.
    OperationRow{"TieStaysEven", Operation::Add, Pos(0xFFFFFFFFFFFFFFFE, 0), Pos(0x8000000000000000, -64),
                 Pos(0xFFFFFFFFFFFFFFFE, 0)},
    // 1 - 2^-65: a tie between 1 and 1 - 2^-64, whose significand is odd.
    OperationRow{"BelowOneTieToOne", Operation::Add, kOne, Neg(0x8000000000000000, -128), kOne},
    // 1 - 2^-65 - 2^-70: just beyond that tie, down to 1 - 2^-64; bits fall off the smaller
    // operand's end, and the sum lies below the larger.
    OperationRow{"BelowOneBeyondTheTie", Operation::Add, kOne, Neg(0x8400000000000000, -128),
                 Pos(0xFFFFFFFFFFFFFFFF, -64)},
    // 1 + 2^-62 - 2^-64 - 2^-127: just below the tie between 1 + 1 ulp and the even 1 + 2 ulp, by
    // bits that fall off the smaller operand's end: down to the odd one.
    OperationRow{"BelowATieByBitsFallenOff", Operation::Add, Pos(0x8000000000000002, -63),
                 Neg(0x8000000000000001, -127), Pos(0x8000000000000001, -63)},
    // 1 - 2^-70: within half a unit of 1.
    OperationRow{"BelowOneWithinHalfAUnit", Operation::Add, kOne, Neg(0x8000000000000000, -133), kOne},
    // 1 + 2^-200 and 1 - 2^-200: the small one lies far beyond every bit kept.
    OperationRow{"FarTinyAbove", Operation::Add, kOne, Pos(0x8000000000000000, -263), kOne},
    OperationRow{"FarTinyBelow", Operation::Add, kOne, Neg(0x8000000000000000, -263), kOne},
    // (1 + 2^-63) - 1 = 2^-63: every leading bit cancels, exact.
    OperationRow{"Cancellation", Operation::Add, Pos(0x8000000000000001, -63), Neg(0x8000000000000000, -63),
                 Pos(0x8000000000000000, -126)},
    // 1 + (-3) = -2: the negative operand is the larger.
    OperationRow{"LargerNegative", Operation::Add, kOne, Neg(0xC000000000000000, -62), Neg(0x8000000000000000, -62)},
    OperationRow{"OppositesGiveZero", Operation::Add, Neg(0xC000000000000001, -62), Pos(0xC000000000000001, -62),
                 kZero},
    OperationRow{"NegativeZeros", Operation::Add, kNegativeZero, kNegativeZero, kNegativeZero},
    OperationRow{"NegativeAndPositiveZero", Operation::Add, kNegativeZero, kZero, kZero},
    OperationRow{"ZeroAndNegative", Operation::Add, kZero, Neg(0xC000000000000000, -62), Neg(0xC000000000000000, -62)}),
    [](const testing::TestParamInfo<OperationRow>& row) { return std::string(row.param.name); });

// ---- Rounding to a double ----------------------------------------------------------------------

struct ToDoubleRow {
    const char* name;
    ExtendedParts value;
    double expected;
};
void PrintTo(const ToDoubleRow& row, std::ostream* os) { *os << row.name; }

class ExtendedToDouble : public testing::TestWithParam<ToDoubleRow> {};

TEST_P(ExtendedToDouble, RoundsToNearestEven)
{
    const ToDoubleRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    MpfrNumber value;
    EXPECT_EQ(Bits(mpfr_get_d(Set(value, row.value).get(), MPFR_RNDN)), Bits(row.expected))
        << "the row's expectation, by MPFR";
#endif
    EXPECT_EQ(Bits(Build<Extended>(row.value).ToDouble()), Bits(row.expected)) << "Extended";
#if defined(__x86_64__)
    EXPECT_EQ(Bits(Build<X87Extended>(row.value).ToDouble()), Bits(row.expected)) << "X87Extended";
#endif
}

// A double keeps 53 of the 64 bits: in [1, 2) its unit is 2^-52, 2^11 units of the extended type.
INSTANTIATE_TEST_SUITE_P(Rows, ExtendedToDouble, testing::Values(
    ToDoubleRow{"Exact", kOneAndAHalf, 1.5},
    ToDoubleRow{"TieDownToEven", Pos(0x8000000000000400, -63), 1.0},                // 1 + 2^-53
    ToDoubleRow{"TieUpToEven", Pos(0x8000000000000C00, -63), 0x1.0000000000002p0},  // 1 + 3 × 2^-53
    ToDoubleRow{"AboveTieUp", Pos(0x8000000000000401, -63), 0x1.0000000000001p0},   // 1 + 2^-53 + 2^-63
    ToDoubleRow{"BelowTieDown", Pos(0x80000000000003FF, -63), 1.0},                 // 1 + 2^-53 - 2^-63
    ToDoubleRow{"CarryToTheNextBinade", Pos(0xFFFFFFFFFFFFFFFF, -64), 1.0},         // 1 - 2^-64
    ToDoubleRow{"Negative", Neg(0x8000000000000C00, -63), -0x1.0000000000002p0},
    ToDoubleRow{"NegativeZero", kNegativeZero, -0.0},
    // Below 2^-1022 fewer bits are kept, down to the last subnormal unit, 2^-1074.
    ToDoubleRow{"SubnormalTieUpToEven", Pos(0xC000000000000000, -1137), 0x1.0p-1073}, // 1.5 × 2^-1074
    ToDoubleRow{"SubnormalExact", Pos(0xA000000000000000, -1135), 0x1.4p-1072},       // 5 × 2^-1074
    ToDoubleRow{"HalfTheLeastSubnormalToZero", Pos(0x8000000000000000, -1138), 0.0},  // 2^-1075
    ToDoubleRow{"AboveHalfTheLeastSubnormal", Pos(0x8000000000000001, -1138), 0x1.0p-1074},
    ToDoubleRow{"FarBelowTheLeastSubnormal", Pos(0xFFFFFFFFFFFFFFFF, -1200), 0.0},
    // 2^-1022 (1 - 2^-64) keeps 52 bits, all ones, and rounds up into the least normal double.
    ToDoubleRow{"SubnormalCarriesIntoTheLeastNormal", Pos(0xFFFFFFFFFFFFFFFF, -1086), 0x1.0p-1022},
    // At the top: the largest double, and a value that rounds up beyond it, to infinity.
    ToDoubleRow{"LargestDouble", Pos(0xFFFFFFFFFFFFF800, 960), 0x1.fffffffffffffp1023},
    ToDoubleRow{"BeyondTheLargestDouble", Pos(0xFFFFFFFFFFFFFFFF, 960), std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<ToDoubleRow>& row) { return std::string(row.param.name); });

// ---- Rounding to an integer --------------------------------------------------------------------

struct RoundRow {
    const char* name;
    ExtendedParts value;
    std::int64_t expected;
};
void PrintTo(const RoundRow& row, std::ostream* os) { *os << row.name; }

class ExtendedRoundToInteger : public testing::TestWithParam<RoundRow> {};

TEST_P(ExtendedRoundToInteger, HalvesGoToTheEvenNeighbour)
{
    const RoundRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    MpfrNumber value;
    MpfrNumber rounded;
    mpfr_rint(rounded.get(), Set(value, row.value).get(), MPFR_RNDN);
    EXPECT_EQ(mpfr_get_sj(rounded.get(), MPFR_RNDN), row.expected) << "the row's expectation, by MPFR";
#endif
    EXPECT_EQ(Build<Extended>(row.value).RoundToInteger(), row.expected) << "Extended";
#if defined(__x86_64__)
    EXPECT_EQ(Build<X87Extended>(row.value).RoundToInteger(), row.expected) << "X87Extended";
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedRoundToInteger, testing::Values(
    RoundRow{"HalfToZero", Pos(0x8000000000000000, -64), 0},
    RoundRow{"AboveHalfToOne", Pos(0x8000000000000001, -64), 1},
    RoundRow{"OneAndAHalfToTwo", kOneAndAHalf, 2},
    RoundRow{"TwoAndAHalfToTwo", Pos(0xA000000000000000, -62), 2},
    RoundRow{"Column249Point5To250", Pos(0xF980000000000000, -56), 250},
    RoundRow{"Column250Point5To250", Pos(0xFA80000000000000, -56), 250},
    RoundRow{"JustBelow199Point5", Pos(0xC77FFFFFFFFFFFFF, -56), 199},
    RoundRow{"NegativeHalfToZero", Neg(0x8000000000000000, -64), 0},
    RoundRow{"MinusTwoAndAHalfToMinusTwo", Neg(0xA000000000000000, -62), -2},
    RoundRow{"MinusOneAndAHalfToMinusTwo", Neg(0xC000000000000000, -63), -2},
    RoundRow{"FarBelowAHalf", Pos(0xFFFFFFFFFFFFFFFF, -70), 0},
    RoundRow{"LargeTieToEven", Pos(0x8000000000000001, -1), std::int64_t{1} << 62}, // 2^62 + 1/2
    RoundRow{"LargeExact", Pos(0x8000000000000002, -1), (std::int64_t{1} << 62) + 1},
    RoundRow{"Zero", kNegativeZero, 0}),
    [](const testing::TestParamInfo<RoundRow>& row) { return std::string(row.param.name); });

// ---- Comparison --------------------------------------------------------------------------------

struct CompareRow {
    const char* name;
    ExtendedParts a;
    ExtendedParts b;
    bool expected; // a <= b
};
void PrintTo(const CompareRow& row, std::ostream* os) { *os << row.name; }

class ExtendedLessOrEqual : public testing::TestWithParam<CompareRow> {};

TEST_P(ExtendedLessOrEqual, Compares)
{
    const CompareRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    MpfrNumber a;
    MpfrNumber b;
    EXPECT_EQ(mpfr_lessequal_p(Set(a, row.a).get(), Set(b, row.b).get()) != 0, row.expected)
        << "the row's expectation, by MPFR";
#endif
    EXPECT_EQ(Build<Extended>(row.a) <= Build<Extended>(row.b), row.expected) << "Extended";
#if defined(__x86_64__)
    EXPECT_EQ(Build<X87Extended>(row.a) <= Build<X87Extended>(row.b), row.expected) << "X87Extended";
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedLessOrEqual, testing::Values(
    CompareRow{"Equal", kOneAndAHalf, kOneAndAHalf, true},
    CompareRow{"LastBitSmaller", kOne, Pos(0x8000000000000001, -63), true},
    CompareRow{"LastBitLarger", Pos(0x8000000000000001, -63), kOne, false},
    CompareRow{"SmallerExponentLargerSignificand", Pos(0xFFFFFFFFFFFFFFFF, -64), kOne, true},
    CompareRow{"LargerExponentSmallerSignificand", kOne, Pos(0xFFFFFFFFFFFFFFFF, -64), false},
    CompareRow{"NegativeZeroAndZero", kNegativeZero, kZero, true},
    CompareRow{"ZeroAndNegativeZero", kZero, kNegativeZero, true},
    CompareRow{"NegativeAndZero", Neg(0x8000000000000000, -1000), kZero, true},
    CompareRow{"ZeroAndNegative", kZero, Neg(0x8000000000000000, -1000), false},
    CompareRow{"NegativeAndPositive", Neg(0xFFFFFFFFFFFFFFFF, 10), Pos(0x8000000000000000, -1000), true},
    CompareRow{"LargerNegativeFirst", Neg(0xC000000000000000, -62), Neg(0x8000000000000000, -63), true},
    CompareRow{"SmallerNegativeFirst", Neg(0x8000000000000000, -63), Neg(0xC000000000000000, -62), false}),
    [](const testing::TestParamInfo<CompareRow>& row) { return std::string(row.param.name); });

// ---- Random operands ---------------------------------------------------------------------------

// Random values whose sums, products and quotients land on ties and beside them often: a
// significand of random bits, or sparse (the top bit and a few others, so that products and sums
// are often exact or exactly half a unit off), exponents a few dozen apart, now and then the same,
// now and then far apart; either sign, and at times zero.
class RandomParts {
public:
    explicit RandomParts(std::uint64_t seed) : engine_(seed) {}

    ExtendedParts Next(int exponentCentre)
    {
        const std::uint64_t kind = engine_() % 16;
        const bool negative = (engine_() & 1) != 0;
        if (kind == 0)
            return {negative, 0, 0};
        std::uint64_t significand = engine_() | (std::uint64_t{1} << 63);
        if (kind < 6) {
            significand = std::uint64_t{1} << 63;
            for (std::uint64_t bits = engine_() % 4; bits > 0; --bits)
                significand |= std::uint64_t{1} << (engine_() % 64);
        }
        const auto spread = static_cast<int>(engine_() % 8 == 0 ? 300 : 140);
        const int exponent = exponentCentre + static_cast<int>(engine_() % static_cast<std::uint64_t>(spread)) - spread / 2;
        return {negative, significand, exponent};
    }

private:
    std::mt19937_64 engine_;
};

#if MONTECARLO_WITH_MPFR
TEST(ExtendedRandom, OperationsAgreeWithMpfr)
{
    RandomParts random(64);
    const int cases = ScaledForEmulation(100'000);
    for (int i = 0; i < cases; ++i) {
        const ExtendedParts a = random.Next(-63);
        const ExtendedParts b = random.Next(-63);
        const Extended extendedA = Build<Extended>(a);
        const Extended extendedB = Build<Extended>(b);
        ASSERT_EQ(extendedA.Parts(), a);
        ASSERT_EQ((extendedA * extendedB).Parts(), ApplyByMpfr(Operation::Multiply, a, b)) << "product " << i;
        ASSERT_EQ((extendedA + extendedB).Parts(), ApplyByMpfr(Operation::Add, a, b)) << "sum " << i;
        if (b.Significand != 0) {
            ASSERT_EQ((extendedA / extendedB).Parts(), ApplyByMpfr(Operation::Divide, a, b)) << "quotient " << i;
        }
        MpfrNumber x;
        MpfrNumber y;
        ASSERT_EQ(extendedA <= extendedB, mpfr_lessequal_p(Set(x, a).get(), Set(y, b).get()) != 0) << "comparison " << i;
    }
}

TEST(ExtendedRandom, RoundingsAgreeWithMpfr)
{
    RandomParts random(53);
    const int cases = ScaledForEmulation(100'000);
    for (int i = 0; i < cases; ++i) {
        // Around 1 for the integers; around 1, and the least normal and subnormal doubles, for the
        // doubles.
        ExtendedParts integer = random.Next(-63);
        integer.Exponent = std::min(integer.Exponent, -2); // below 2^62
        const ExtendedParts real = random.Next(i % 3 == 0 ? -63 : i % 3 == 1 ? -1085 : -1130);
        MpfrNumber value;
        MpfrNumber rounded;
        mpfr_rint(rounded.get(), Set(value, integer).get(), MPFR_RNDN);
        ASSERT_EQ(Build<Extended>(integer).RoundToInteger(), mpfr_get_sj(rounded.get(), MPFR_RNDN)) << i;
        ASSERT_EQ(Bits(Build<Extended>(real).ToDouble()), Bits(mpfr_get_d(Set(value, real).get(), MPFR_RNDN)))
            << i;
    }
}
#endif

// ---- The 128-bit integer ----------------------------------------------------------------------

// Extended's operations reach Uint128 with normalised significands only: factors and divisors
// whose top bit is set, dividends shifted by 63 or 64. Its shifts, sums and comparisons are held
// by the rows above; its product's carries and its division's corrections only by the random
// operands, by chance; and a divisor whose top bit is clear, which the division shifts first,
// never. The rows here take the product and the division to those edges. MPFR checks them with
// 256 bits of precision, where every integer here is exact.

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

#if MONTECARLO_WITH_MPFR
constexpr mpfr_prec_t kWideBits = 256;

MpfrNumber& SetWide(MpfrNumber& number, const Uint128& value)
{
    MpfrNumber low(kWideBits);
    mpfr_set_uj(number.get(), value.High(), MPFR_RNDN);
    mpfr_mul_2ui(number.get(), number.get(), 64, MPFR_RNDN);
    mpfr_set_uj(low.get(), value.Low(), MPFR_RNDN);
    mpfr_add(number.get(), number.get(), low.get(), MPFR_RNDN);
    return number;
}

// An integer from 0 to 2^128 - 1, in its two halves.
Uint128 WideOf(const MpfrNumber& integer)
{
    MpfrNumber high(kWideBits);
    MpfrNumber low(kWideBits);
    mpfr_div_2ui(high.get(), integer.get(), 64, MPFR_RNDN);
    mpfr_floor(high.get(), high.get());
    mpfr_mul_2ui(low.get(), high.get(), 64, MPFR_RNDN);
    mpfr_sub(low.get(), integer.get(), low.get(), MPFR_RNDN);
    return {mpfr_get_uj(high.get(), MPFR_RNDN), mpfr_get_uj(low.get(), MPFR_RNDN)};
}

Uint128 ProductByMpfr(std::uint64_t a, std::uint64_t b)
{
    MpfrNumber x(kWideBits);
    MpfrNumber y(kWideBits);
    mpfr_set_uj(x.get(), a, MPFR_RNDN);
    mpfr_set_uj(y.get(), b, MPFR_RNDN);
    mpfr_mul(x.get(), x.get(), y.get(), MPFR_RNDN);
    return WideOf(x);
}

Uint128::Division DivisionByMpfr(const Uint128& dividend, std::uint64_t divisor)
{
    MpfrNumber n(kWideBits);
    MpfrNumber d(kWideBits);
    MpfrNumber quotient(kWideBits);
    SetWide(n, dividend);
    mpfr_set_uj(d.get(), divisor, MPFR_RNDN);
    // Rounded towards zero, the quotient keeps its integer part, which 256 bits hold exactly.
    mpfr_div(quotient.get(), n.get(), d.get(), MPFR_RNDZ);
    mpfr_floor(quotient.get(), quotient.get());
    mpfr_mul(d.get(), d.get(), quotient.get(), MPFR_RNDN);
    mpfr_sub(n.get(), n.get(), d.get(), MPFR_RNDN);
    return {mpfr_get_uj(quotient.get(), MPFR_RNDN), mpfr_get_uj(n.get(), MPFR_RNDN)};
}
#endif

struct ProductRow {
    const char* name;
    std::uint64_t a;
    std::uint64_t b;
    Uint128 expected;
};
void PrintTo(const ProductRow& row, std::ostream* os) { *os << row.name; }

class Uint128Product : public testing::TestWithParam<ProductRow> {};

TEST_P(Uint128Product, IsExact)
{
    const ProductRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    EXPECT_EQ(ProductByMpfr(row.a, row.b), row.expected) << "the row's expectation, by MPFR";
#endif
    EXPECT_EQ(Uint128::Product(row.a, row.b), row.expected);
    EXPECT_EQ(Uint128::Product(row.b, row.a), row.expected) << "factors swapped";
}

INSTANTIATE_TEST_SUITE_P(Rows, Uint128Product, testing::Values(
    // (2^64 - 1)² = 2^128 - 2^65 + 1: the middle column sums to exactly 2^32, whose carry is the
    // high half's last 1.
    ProductRow{"AllOnesSquared", kAllOnes, kAllOnes, {0xFFFFFFFFFFFFFFFE, 1}},
    // (2^32 - 1)² × 2^32 = 2^96 - 2^65 + 2^32: one cross product alone, split across the halves.
    ProductRow{"CrossProductAcrossTheHalves", 0xFFFFFFFF00000000, 0x00000000FFFFFFFF, {0xFFFFFFFE, 0x100000000}}),
    [](const testing::TestParamInfo<ProductRow>& row) { return std::string(row.param.name); });

struct DivisionRow {
    const char* name;
    Uint128 dividend;
    std::uint64_t divisor;
    std::uint64_t quotient;
    std::uint64_t remainder;
};
void PrintTo(const DivisionRow& row, std::ostream* os) { *os << row.name; }

class Uint128Division : public testing::TestWithParam<DivisionRow> {};

TEST_P(Uint128Division, GivesQuotientAndRemainder)
{
    const DivisionRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    const Uint128::Division byMpfr = DivisionByMpfr(row.dividend, row.divisor);
    EXPECT_EQ(byMpfr.Quotient, row.quotient) << "the row's quotient, by MPFR";
    EXPECT_EQ(byMpfr.Remainder, row.remainder) << "the row's remainder, by MPFR";
#endif
    const Uint128::Division division = row.dividend.DividedBy(row.divisor);
    EXPECT_EQ(division.Quotient, row.quotient);
    EXPECT_EQ(division.Remainder, row.remainder);
}

INSTANTIATE_TEST_SUITE_P(Rows, Uint128Division, testing::Values(
    // 2^128 - 2^64 - 1 = (2^64 - 1)·(2^64 - 1) + 2^64 - 2: the largest divisor, the largest
    // quotient, the largest remainder; both digits' estimates one too large.
    DivisionRow{"LargestDivisor", {0xFFFFFFFFFFFFFFFE, kAllOnes}, kAllOnes, kAllOnes, 0xFFFFFFFFFFFFFFFE},
    // v = 2^63 + 2^32 - 1 and (v - 1)·2^64 = (2^64 - 2)·v + 2^33 - 2. The first digit's estimate
    // from v's leading digit 2^31 is 2^32 + 1, two too large (and beyond a digit); the second's
    // one too large.
    DivisionRow{"DigitEstimatedTwoTooLarge", {0x80000000FFFFFFFE, 0}, 0x80000000FFFFFFFF, 0xFFFFFFFFFFFFFFFE,
                0x1FFFFFFFE},
    // A divisor of one bit is shifted by 63, the dividend with it, across the halves.
    DivisionRow{"DivisorOne", {0, 0xFEDCBA9876543210}, 1, 0xFEDCBA9876543210, 0},
    // 3·2^64 - 1 = 3·(2^64 - 1) + 2: shifted by 62, the low half's top bits move up.
    DivisionRow{"DivisorThree", {2, kAllOnes}, 3, kAllOnes, 2},
    // 2^32: shifted to 2^63, whose low digit is zero.
    DivisionRow{"DivisorTwoToThe32", {0xFFFFFFFF, 0x123456789ABCDEF0}, std::uint64_t{1} << 32, 0xFFFFFFFF12345678,
                0x9ABCDEF0}),
    [](const testing::TestParamInfo<DivisionRow>& row) { return std::string(row.param.name); });

#if MONTECARLO_WITH_MPFR
// Divisions and products of every size against MPFR: divisors of 1 to 64 bits, many of them with
// a leading digit of 2^31 or a low digit of all ones or zero (where the digit estimates go wrong
// most), dividends whose high half is just below the divisor or anything below it.
TEST(Uint128Random, DivisionsAndProductsAgreeWithMpfr)
{
    std::mt19937_64 engine(128);
    const auto shaped = [&engine]() -> std::uint64_t {
        switch (engine() % 6) {
        case 0:
            return (std::uint64_t{0x80000000} << 32) | (engine() & 0xFFFFFFFF);
        case 1:
            return (engine() << 32) | 0xFFFFFFFF;
        case 2:
            return engine() << 32;
        default:
            return engine();
        }
    };
    const int cases = ScaledForEmulation(100'000);
    for (int i = 0; i < cases; ++i) {
        const std::uint64_t a = shaped() >> (engine() % 64);
        const std::uint64_t b = shaped() >> (engine() % 64);
        ASSERT_EQ(Uint128::Product(a, b), ProductByMpfr(a, b)) << std::hex << a << " × " << b;
        const std::uint64_t divisor = std::max<std::uint64_t>(b, 1);
        const std::uint64_t high = engine() % 2 == 0 ? divisor - 1 : a % divisor;
        const Uint128 dividend{high, shaped()};
        const Uint128::Division division = dividend.DividedBy(divisor);
        const Uint128::Division byMpfr = DivisionByMpfr(dividend, divisor);
        ASSERT_EQ(division.Quotient, byMpfr.Quotient) << std::hex << high << ":" << dividend.Low() << " ÷ " << divisor;
        ASSERT_EQ(division.Remainder, byMpfr.Remainder) << std::hex << high << ":" << dividend.Low() << " ÷ " << divisor;
    }
}
#endif

#if defined(__x86_64__)
// Extended and the x87 unit side by side on many more operands than MPFR would check in the time:
// the run's own operations on random draws and sides, rounding included, and random values of
// every kind.
TEST(ExtendedRandom, ComputesAsTheX87Unit)
{
    std::mt19937_64 engine(87);
    std::uniform_real_distribution<double> draws(0.0, 1.0);
    for (int i = 0; i < 1'000'000; ++i) {
        const double draw = draws(engine);
        const auto side = static_cast<std::int32_t>(engine());
        const auto count = static_cast<std::int32_t>(engine() >> 33); // 0 to 2^31 - 1
        const Extended extendedProduct = Extended(draw) * Extended(side);
        const X87Extended x87Product = X87Extended(draw) * X87Extended(side);
        ASSERT_EQ(Bits(extendedProduct.ToDouble()), Bits(x87Product.ToDouble())) << draw << " × " << side;
        if (side != 0) {
            const double x = extendedProduct.ToDouble();
            const Extended extendedColumn = Extended(x) * Extended(200) / Extended(side) + Extended(50);
            const X87Extended x87Column = X87Extended(x) * X87Extended(200) / X87Extended(side) + X87Extended(50);
            ASSERT_EQ(extendedColumn.Parts(), x87Column.Parts()) << x << ", side " << side;
            ASSERT_EQ(extendedColumn.RoundToInteger(), x87Column.RoundToInteger()) << x << ", side " << side;
            const Extended extendedSquares = Extended(x) * Extended(x) + Extended(draw) * Extended(draw);
            const X87Extended x87Squares = X87Extended(x) * X87Extended(x) + X87Extended(draw) * X87Extended(draw);
            ASSERT_EQ(extendedSquares.Parts(), x87Squares.Parts()) << x << ", " << draw;
        }
        if (count != 0) {
            const std::int64_t numerator = std::int64_t{4} * (count / 3);
            ASSERT_EQ(Bits((Extended(numerator) / Extended(count)).ToDouble()),
                      Bits((X87Extended(numerator) / X87Extended(count)).ToDouble()))
                << numerator << " ÷ " << count;
        }
    }
    RandomParts random(80);
    for (int i = 0; i < 300'000; ++i) {
        const ExtendedParts a = random.Next(-63);
        const ExtendedParts b = random.Next(i % 2 == 0 ? -63 : -1100);
        for (const Operation operation : {Operation::Multiply, Operation::Divide, Operation::Add}) {
            if (operation == Operation::Divide && b.Significand == 0)
                continue;
            ASSERT_EQ(Apply<Extended>(operation, a, b), Apply<X87Extended>(operation, a, b))
                << static_cast<int>(operation) << ", case " << i;
        }
        ASSERT_EQ(Bits(Build<Extended>(b).ToDouble()), Bits(Build<X87Extended>(b).ToDouble())) << i;
    }
}
#endif

} // namespace
