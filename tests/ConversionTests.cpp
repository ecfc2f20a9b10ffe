/*
 * Checks the conversions between text and numbers, the decimal separator taken from the locale,
 * and the UTF-16 and UTF-8 converters. The larger groups are tables: a struct describes one row, a
 * parameterized fixture ties that struct to a suite, one test body runs for each row, and the
 * lambda closing the table names the test after the row. Malformed input has tables of its own, so
 * the exact error text and the number of replacement characters are pinned too. The tests share no
 * data; only the separator tests touch process-wide state, the environment variables, and they
 * restore it.
 */
#include "Exceptions.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// ---- Text to integer -------------------------------------------------------------------------

struct IntegerCase {
    // Ends up in the GoogleTest test name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    // Read up to its terminating zero, so a row cannot hold text with an embedded null character.
    const char16_t* text;
    std::int32_t expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's own
// namespace. With it a failure shows the row's name rather than a dump of the struct's bytes.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }


class StrToIntAccepts : public testing::TestWithParam<IntegerCase> {};

TEST_P(StrToIntAccepts, ReadsTheValue)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().expected);
}

// Both bounds must be accepted, and the values one step beyond them, -2147483649 and 2147483648,
// stand in the table of rejected texts. Move one table and the other has to follow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The sign has to count in the range check: 2147483648 is accepted only behind a minus. For
// hexadecimal the 32-bit pattern is read first and negated afterwards: $FFFFFFFF is -1, so
// -$FFFFFFFF is 1, while negating $80000000 wraps back to itself. Leading zeros do not count
// towards the eight digits, so $000000064 passes although it has nine.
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

// No expected value is needed: the message to expect is built from the rejected text itself.
struct RejectedCase {
    const char* name;
    const char16_t* text;
};
void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.name; }


class StrToIntRejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(StrToIntRejects, WithTheWholeTextInTheMessage)
{
    const std::u16string text = GetParam().text;
    try {
        // The result is dropped because only the exception matters. An exception of another type
        // is not caught below, and GoogleTest then reports the test as failed.
        StrToInt(text);
        FAIL() << "accepted " << Utf16ToUtf8(text);
    } catch (const EConvertError& error) {
        // The text is quoted untrimmed, so three spaces must come back as three spaces between the
        // quotes, and empty text as two quotes with nothing between them.
        EXPECT_EQ(error.Message(), u'\'' + text + u"' is not a valid integer value");
    }
}

// Several rows are near twins of accepted ones: spaces may lead but not trail or follow the sign,
// and a tab is not a space here. FarOutOfRange exceeds even 64 bits, so a parser that checked the
// range only after reading all the digits could wrap round and miss it.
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

// Leading spaces are skipped when a number is read, so this guards against quoting the text from
// where the parser had got to instead of from its start.
TEST(StrToInt, MessageKeepsLeadingSpaces)
{
    try {
        StrToInt(u"  1.5");
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), u"'  1.5' is not a valid integer value");
        // The same message as narrow text. It is a C string, so the contents must be compared;
        // EXPECT_EQ would compare the pointers.
        EXPECT_STREQ(error.what(), "'  1.5' is not a valid integer value");
    }
}

// ---- Numbers to text -------------------------------------------------------------------------

TEST(IntToStr, DecimalWithoutLeadingZeros)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(79), u"79");
    EXPECT_EQ(IntToStr(-2147483648LL), u"-2147483648");
    // This value has no positive counterpart in 64 bits, so code that negates first and then
    // writes the digits would overflow here.
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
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
    // The separator is given explicitly, which keeps the result independent of the machine's
    // locale. The expected text goes through Utf8ToUtf16, so a fault in that converter can fail
    // these rows as well.
    EXPECT_EQ(FloatToStr(GetParam().value, TFormatSettings{u'.'}), Utf8ToUtf16(GetParam().expected));
}

// The rows pin 15 significant digits, no trailing zeros, no sign on zero, and fixed notation from
// 0.0001 up to but not including 1E15. The notation must be chosen after rounding, not from the
// raw value: 0.000099999 stays scientific, but the double just below 1E-4 rounds up to 0.0001 and
// is written fixed.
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

// The separator changes in both notations, and a whole number gets none at all.
TEST(FloatToStr, UsesTheSeparatorOfTheSettings)
{
    const TFormatSettings comma{u','};
    EXPECT_EQ(FloatToStr(3.16, comma), u"3,16");
    EXPECT_EQ(FloatToStr(1.5e-5, comma), u"1,5E-5");
    EXPECT_EQ(FloatToStr(0.04, comma), u"0,04");
    EXPECT_EQ(FloatToStr(4.0, comma), u"4");
}

// ---- The decimal separator of the locale -----------------------------------------------------

// The C library's locales, which the environment selects. MinGW's C++ library has the "C" locale
// alone, and on Windows the window takes the separator from the user's regional settings instead
// (the Win32 window tests check that); Emscripten's C library gives "." in every locale, and in the
// browser the page gives the separator of its language (the browser's tests check that).
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

// Sets environment variables for one test and puts back what was there.
class ScopedEnvironment {
public:
    // A null value removes the variable. The old value is copied into a string before the change,
    // since setenv may invalidate what getenv returned. The name is kept as a bare pointer, so it
    // must outlive this object, as a literal does.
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
        // Undone newest first, so that a variable set twice ends with its original value: going
        // from A to B to C saves A then B, and restoring B then A leaves A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
    }

private:
    // An empty optional means the variable was not set, which differs from being set to an empty
    // string.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A null in one of the three variables means it is unset for that row.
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
    // Checked before anything is changed: without the compiled locale the Ukrainian rows would
    // fail for a reason that has nothing to do with the order of the variables.
    ASSERT_NE(std::getenv("LOCPATH"), nullptr) << "the test runs with the locale the build made";
    ScopedEnvironment environment;
    // All three variables are set or cleared for each row, so nothing inherited from the shell
    // that started the tests can decide the result.
    environment.Set("LC_ALL", GetParam().lcAll);
    environment.Set("LC_NUMERIC", GetParam().lcNumeric);
    environment.Set("LANG", GetParam().lang);
    EXPECT_EQ(TFormatSettings::FromLocale("").DecimalSeparator, GetParam().expected);
}

// Rows that test precedence give the competing variables different separators, so the result shows
// which one won: LC_ALL before LC_NUMERIC before LANG. AllUkrainian must give a comma although
// both lower variables say C.
INSTANTIATE_TEST_SUITE_P(Locale, SeparatorFromEnvironment, testing::Values(
    LocaleCase{"NothingSet", nullptr, nullptr, nullptr, u'.'},
    LocaleCase{"LangUkrainian", nullptr, nullptr, "uk_UA.UTF-8", u','},
    LocaleCase{"NumericOverridesLang", nullptr, "C", "uk_UA.UTF-8", u'.'},
    LocaleCase{"NumericUkrainian", nullptr, "uk_UA.UTF-8", "C", u','},
    LocaleCase{"AllOverridesNumeric", "C", "uk_UA.UTF-8", nullptr, u'.'},
    LocaleCase{"AllUkrainian", "uk_UA.UTF-8", "C", "C", u','},
    // A separator beyond ASCII, U+066B, two bytes in UTF-8: the whole character, not its first byte.
    LocaleCase{"PashtoArabicSeparator", nullptr, nullptr, "ps_AF.UTF-8", u'\u066B'},
    LocaleCase{"UnknownLocaleGivesPoint", "xx_NOWHERE.UTF-8", nullptr, nullptr, u'.'}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// ---- UTF-16 and UTF-8 -------------------------------------------------------------------------

struct EncodingCase {
    const char* name;
    const char16_t* utf16;
    const char* utf8;
};
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class BothWays : public testing::TestWithParam<EncodingCase> {};

TEST_P(BothWays, RoundTrips)
{
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// One case for each length of UTF-8 sequence, and the edges of each.
INSTANTIATE_TEST_SUITE_P(Encoding, BothWays, testing::Values(
    EncodingCase{"Empty", u"", ""},
    EncodingCase{"Ascii", u"'5.0' is", "'5.0' is"},
    EncodingCase{"TwoBytes", u"Сторона \u00A0\u07FF", "\xD0\xA1\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xBD\xD0\xB0 \xC2\xA0\xDF\xBF"},
    EncodingCase{"ThreeBytes", u"\u0800\u066B\uFFFF", "\xE0\xA0\x80\xD9\xAB\xEF\xBF\xBF"},
    EncodingCase{"SurrogatePairIsFourBytes", u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tested in one direction only, because a replacement character cannot be turned back into the bad
// unit it stands for.
class Utf16Malformed : public testing::TestWithParam<EncodingCase> {};

TEST_P(Utf16Malformed, BecomesTheReplacementCharacter)
{
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

const char16_t kLoneHigh[] = {u'a', 0xD83D, u'b', 0};
const char16_t kLoneLow[] = {0xDE00, u'a', 0};
const char16_t kHighAtEnd[] = {u'a', 0xD83D, 0};
const char16_t kSwapped[] = {0xDE00, 0xD83D, 0};

// The literals are split before a and b because a \x escape takes in every hexadecimal digit that
// follows it. Ordinary letters beside a bad unit must survive.
INSTANTIATE_TEST_SUITE_P(Encoding, Utf16Malformed, testing::Values(
    EncodingCase{"LoneHighSurrogate", kLoneHigh, "a\xEF\xBF\xBD" "b"},
    EncodingCase{"LoneLowSurrogate", kLoneLow, "\xEF\xBF\xBD" "a"},
    EncodingCase{"HighSurrogateAtTheEnd", kHighAtEnd, "a\xEF\xBF\xBD"},
    EncodingCase{"SwappedPair", kSwapped, "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

class Utf8Malformed : public testing::TestWithParam<EncodingCase> {};

TEST_P(Utf8Malformed, EachBadByteBecomesTheReplacementCharacter)
{
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// After a bad byte the decoder has to move on by one byte only, so the cut-short E0 A0 gives two
// replacements, and the a after D0 is kept. Decoded without checks, C0 AF would be a slash, ED A0
// 80 the surrogate D800, and F4 90 80 80 the value 110000 hexadecimal, one past the last code
// point.
INSTANTIATE_TEST_SUITE_P(Encoding, Utf8Malformed, testing::Values(
    EncodingCase{"StrayContinuation", u"a\uFFFDb", "a\x80" "b"},
    EncodingCase{"CutShort", u"\uFFFD\uFFFD", "\xE0\xA0"},
    EncodingCase{"CutShortBeforeAscii", u"\uFFFDa", "\xD0" "a"},
    EncodingCase{"OverlongSlash", u"\uFFFD\uFFFD", "\xC0\xAF"},
    EncodingCase{"OverlongThreeBytes", u"\uFFFD\uFFFD\uFFFD", "\xE0\x80\xAF"},
    EncodingCase{"EncodedSurrogate", u"\uFFFD\uFFFD\uFFFD", "\xED\xA0\x80"},
    EncodingCase{"BeyondUnicode", u"\uFFFD\uFFFD\uFFFD\uFFFD", "\xF4\x90\x80\x80"},
    EncodingCase{"NeverALeadByte", u"\uFFFD", "\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
