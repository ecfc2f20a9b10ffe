// The estimate 4 × count ÷ points: the quotient rounded to 64 significant bits and then to double,
// and its text, against values recorded from MPFR's quotient and a formatting of MPFR's decimal
// digits, which MPFR checks again where the machine has it. The rows were
// found by a search with exact rational arithmetic over counts and points up to 2^31 - 1.

#include "BitCast.h"
#include "MonteCarlo.h"
#include "SysUtils.h"

#if MONTECARLO_WITH_MPFR
#include "MpfrOracle.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct EstimateRow {
    const char* name;
    std::int32_t inside;
    std::int32_t points;
    double estimate; // the quotient rounded twice, by MPFR
    const char* text;
    // What a single rounding of the quotient straight to double would give: its text where that
    // differs, "" where only the double differs, nullptr where nothing does.
    const char* textIfRoundedOnce;
};
void PrintTo(const EstimateRow& row, std::ostream* os) { *os << row.name; }

class Estimate : public testing::TestWithParam<EstimateRow> {};

TEST_P(Estimate, IsTheQuotientRoundedTwiceAndWrittenWithFifteenDigits)
{
    const EstimateRow& row = GetParam();
#if MONTECARLO_WITH_MPFR
    const double expected = mpfr_oracle::PiEstimate(row.inside, row.points);
    const double once = mpfr_oracle::PiEstimate(row.inside, row.points, 53);
    // The row's premises, by MPFR.
    ASSERT_EQ(BitCast<std::uint64_t>(expected), BitCast<std::uint64_t>(row.estimate))
        << std::hexfloat << expected;
    ASSERT_EQ(mpfr_oracle::EstimateText(expected), row.text);
    if (row.textIfRoundedOnce == nullptr) {
        ASSERT_EQ(once, expected);
    } else {
        ASSERT_NE(once, expected);
        ASSERT_EQ(mpfr_oracle::EstimateText(once), *row.textIfRoundedOnce != '\0' ? row.textIfRoundedOnce : row.text);
    }
#endif

    const double estimate = PiEstimate(row.inside, row.points);
    EXPECT_EQ(BitCast<std::uint64_t>(estimate), BitCast<std::uint64_t>(row.estimate))
        << std::hexfloat << estimate << " against " << row.estimate;
    EXPECT_EQ(Utf16ToUtf8(FloatToStr(estimate, TFormatSettings{})), row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, Estimate, testing::Values(
    // Exact quotients, and one whose 16th digit rounds the 15th up.
    EstimateRow{"SeventyNineOfAHundred", 79, 100, 0x1.947ae147ae148p+1, "3.16", nullptr},
    EstimateRow{"AllInside", 2147483647, 2147483647, 0x1p+2, "4", nullptr},
    EstimateRow{"TwoOfThree", 2, 3, 0x1.5555555555555p+1, "2.66666666666667", nullptr},
    // The 64-bit quotient lands on a midpoint of the double grid and goes to its even neighbour,
    // one unit in the last place from the quotient rounded once; the text does not change.
    EstimateRow{"DoubleRoundedBelowPi", 1055765437, 1344482050, 0x1.920d59f105ep+1, "3.14103245037745", ""},
    EstimateRow{"DoubleRoundedAbovePi", 1448575552, 1844362364, 0x1.9220e5cafa6p+1, "3.14162895594632", ""},
    // Here that unit moves the 16th significant digit across 5, and the text with it.
    EstimateRow{"SixteenthDigitUp", 901099968, 1146578659, 0x1.9261eb4fdf248p+1, "3.14361325645431", "3.1436132564543"},
    EstimateRow{"SixteenthDigitDown", 1036343977, 1321018474, 0x1.91aa7a80e29p+1, "3.13801509183133", "3.13801509183134"},
    EstimateRow{"SixteenthDigitDownAgain", 1552797843, 1974140874, 0x1.92b92921dbc4ap+1, "3.14627565530057", "3.14627565530058"},
    EstimateRow{"SixteenthDigitBelowOne", 27734554, 1161851660, 0x1.871a34a244dc8p-4, "0.0954839759836467", "0.0954839759836466"}),
    [](const testing::TestParamInfo<EstimateRow>& row) { return std::string(row.param.name); });

} // namespace
