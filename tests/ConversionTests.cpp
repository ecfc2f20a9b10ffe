#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// ---- Text to integer -------------------------------------------------------------------------

struct IntegerCase {
    const char* name;
    const char16_t* text;
    std::int32_t expected;
};
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }


class StrToIntAccepts : public testing::TestWithParam<IntegerCase> {};

TEST_P(StrToIntAccepts, ReadsTheValue)
{
    EXPECT_EQ(StrToInt(QString::fromUtf16(GetParam().text)), GetParam().expected);
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(Grammar, StrToIntAccepts, testing::Values(
    IntegerCase{"Zero", u"0", 0},
    IntegerCase{"Digits", u"100", 100},
    IntegerCase{"LeadingZeros", u"007", 7},
    IntegerCase{"LeadingSpaces", u"   5", 5},
    IntegerCase{"Plus", u"+5", 5},
    IntegerCase{"Minus", u"-5", -5},
    IntegerCase{"SpacesThenSign", u"  -12", -12},
    IntegerCase{"MinusZero", u"-0", 0},
    IntegerCase{"Largest", u"2147483647", kMax},
    IntegerCase{"Smallest", u"-2147483648", kMin},
    IntegerCase{"ManyLeadingZerosStillInRange", u"0000000000002147483647", kMax},
    // Every hexadecimal prefix followed by 64 gives 100.
    IntegerCase{"Dollar", u"$64", 100},
    IntegerCase{"LowerX", u"x64", 100},
    IntegerCase{"UpperX", u"X64", 100},
    IntegerCase{"ZeroLowerX", u"0x64", 100},
    IntegerCase{"ZeroUpperX", u"0X64", 100},
    IntegerCase{"HexDigitsEitherCase", u"$aBcD", 0xABCD},
    IntegerCase{"HexLargestPositive", u"$7FFFFFFF", kMax},
    // Eight digits are a 32-bit pattern read as signed.
    IntegerCase{"HexAllOnesIsMinusOne", u"$FFFFFFFF", -1},
    IntegerCase{"HexHighBitIsSmallest", u"$80000000", kMin},
    IntegerCase{"MinusNegatesHex", u"-$10", -16},
    IntegerCase{"MinusNegatesPattern", u"-$FFFFFFFF", 1},
    IntegerCase{"MinusOfSmallestWraps", u"-$80000000", kMin},
    IntegerCase{"PlusHex", u"+0x1f", 31},
    IntegerCase{"HexLeadingZerosBeyondEight", u"$000000064", 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectedCase {
    const char* name;
    const char16_t* text;
};
void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.name; }


class StrToIntRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(StrToIntRejects, WithTheWholeTextInTheMessage)
{
    const QString text = QString::fromUtf16(GetParam().text);
    try {
        StrToInt(text);
        FAIL() << "accepted " << text.toStdString();
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), u'\'' + text + QStringLiteral("' is not a valid integer value"));
    }
}

INSTANTIATE_TEST_SUITE_P(Grammar, StrToIntRejects, testing::Values(
    RejectedCase{"Empty", u""},
    RejectedCase{"SpacesOnly", u"   "},
    RejectedCase{"PlusAlone", u"+"},
    RejectedCase{"MinusAlone", u"-"},
    RejectedCase{"TwoSigns", u"+-5"},
    RejectedCase{"SpaceAfterSign", u"- 5"},
    RejectedCase{"TrailingSpace", u"5 "},
    RejectedCase{"LeadingTab", u"\t5"},
    RejectedCase{"DecimalPoint", u"1.5"},
    RejectedCase{"DecimalComma", u"1,5"},
    RejectedCase{"Exponent", u"1e3"},
    RejectedCase{"Letters", u"abc"},
    RejectedCase{"TrailingLetter", u"12a"},
    RejectedCase{"NonAsciiDigit", u"\uFF15"},
    RejectedCase{"AboveLargest", u"2147483648"},
    RejectedCase{"BelowSmallest", u"-2147483649"},
    RejectedCase{"FarOutOfRange", u"99999999999999999999999"},
    RejectedCase{"DollarAlone", u"$"},
    RejectedCase{"XAlone", u"x"},
    RejectedCase{"ZeroXAlone", u"0x"},
    RejectedCase{"SignInsideHex", u"$-5"},
    RejectedCase{"HexDigitInDecimal", u"1F"},
    RejectedCase{"NotAHexDigit", u"$1G"},
    RejectedCase{"NineHexDigits", u"$100000000"},
    RejectedCase{"TwoPrefixes", u"$0x5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrToInt, MessageKeepsLeadingSpaces)
{
    try {
        StrToInt(QStringLiteral("  1.5"));
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'  1.5' is not a valid integer value"));
        EXPECT_STREQ(error.what(), "'  1.5' is not a valid integer value");
    }
}

// ---- Numbers to text -------------------------------------------------------------------------

TEST(IntToStr, DecimalWithoutLeadingZeros)
{
    EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
    EXPECT_EQ(IntToStr(79), QStringLiteral("79"));
    EXPECT_EQ(IntToStr(-2147483648LL), QStringLiteral("-2147483648"));
}

struct FloatCase {
    const char* name;
    double value;
    const char* expected; // with "." as the separator
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }


class FloatToStrGeneral : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrGeneral, Writes)
{
    EXPECT_EQ(FloatToStr(GetParam().value, TFormatSettings{u'.'}), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Format, FloatToStrGeneral, testing::Values(
    FloatCase{"Zero", 0.0, "0"},
    FloatCase{"NegativeZero", -0.0, "0"},
    FloatCase{"Whole", 4.0, "4"},
    FloatCase{"TypicalEstimate", 3.16, "3.16"},
    FloatCase{"BelowOne", 0.04, "0.04"},
    // 0.1 + 0.2 is 0.3000000000000000444: the 16th digit is 0, so 15 digits give 0.3.
    FloatCase{"NoiseBeyondFifteenDigits", 0.1 + 0.2, "0.3"},
    FloatCase{"Third", 1.0 / 3.0, "0.333333333333333"},
    FloatCase{"TwoThirdsRoundsUp", 2.0 / 3.0, "0.666666666666667"},
    FloatCase{"Pi", 3.14159265358979323846, "3.14159265358979"},
    // 100000000000000.5 is exact in binary; its 16th digit is a 5 followed by nothing, and a 16th
    // digit of 5 rounds up (printf's half-to-even would keep ...000).
    FloatCase{"ExactTieRoundsUp", 100000000000000.5, "100000000000001"},
    FloatCase{"LargestFixed", 999999999999999.0, "999999999999999"},
    // Sixteen nines round up to 10^15, which no longer fits fixed notation.
    FloatCase{"CarryIntoScientific", 999999999999999.9, "1E15"},
    FloatCase{"FirstScientific", 1e15, "1E15"},
    FloatCase{"ScientificWithDigits", 1.2345678901234567e20, "1.23456789012346E20"},
    FloatCase{"SmallestFixed", 1e-4, "0.0001"},
    FloatCase{"SmallFixedDigits", 0.000123, "0.000123"},
    FloatCase{"NegativeExponent", 1.5e-5, "1.5E-5"},
    FloatCase{"JustBelowFixed", 0.000099999, "9.9999E-5"},
    // The double just below 1E-4 is 9.99999999999999912E-5: sixteen nines round up into fixed notation.
    FloatCase{"CarryIntoFixed", std::nextafter(1e-4, 0.0), "0.0001"},
    FloatCase{"Denormal", 5e-324, "4.94065645841247E-324"},
    FloatCase{"Negative", -2.5, "-2.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloatToStr, UsesTheSeparatorOfTheSettings)
{
    const TFormatSettings comma{u','};
    EXPECT_EQ(FloatToStr(3.16, comma), QStringLiteral("3,16"));
    EXPECT_EQ(FloatToStr(1.5e-5, comma), QStringLiteral("1,5E-5"));
    EXPECT_EQ(FloatToStr(0.04, comma), QStringLiteral("0,04"));
    EXPECT_EQ(FloatToStr(4.0, comma), QStringLiteral("4"));
}

// ---- The decimal separator of the locale -----------------------------------------------------

// Sets environment variables for one test and puts back what was there.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char16_t expected;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }


class SeparatorFromEnvironment : public testing::TestWithParam<LocaleCase> {};

// The build compiles a Ukrainian locale, whose decimal separator is a comma, into LOCPATH.
TEST_P(SeparatorFromEnvironment, FollowsTheCLibrarysOrder)
{
    ASSERT_NE(std::getenv("LOCPATH"), nullptr) << "the test runs with the locale the build made";
    ScopedEnvironment environment;
    environment.Set("LC_ALL", GetParam().lcAll);
    environment.Set("LC_NUMERIC", GetParam().lcNumeric);
    environment.Set("LANG", GetParam().lang);
    EXPECT_EQ(TFormatSettings::FromLocale("").DecimalSeparator, QChar(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Locale, SeparatorFromEnvironment, testing::Values(
    LocaleCase{"NothingSet", nullptr, nullptr, nullptr, u'.'},
    LocaleCase{"LangUkrainian", nullptr, nullptr, "uk_UA.UTF-8", u','},
    LocaleCase{"NumericOverridesLang", nullptr, "C", "uk_UA.UTF-8", u'.'},
    LocaleCase{"NumericUkrainian", nullptr, "uk_UA.UTF-8", "C", u','},
    LocaleCase{"AllOverridesNumeric", "C", "uk_UA.UTF-8", nullptr, u'.'},
    LocaleCase{"AllUkrainian", "uk_UA.UTF-8", "C", "C", u','},
    LocaleCase{"UnknownLocaleGivesPoint", "xx_NOWHERE.UTF-8", nullptr, nullptr, u'.'}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
