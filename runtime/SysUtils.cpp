#include "SysUtils.h"

#include "Exceptions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

int DigitValue(char16_t c, int base)
{
    int value = 16; // larger than any base: "not a digit"
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < base ? value : -1;
}

// The value of the text, or nothing where it breaks the integer grammar or range.
std::optional<std::int32_t> ParseInteger(std::u16string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == u' ') // only the space itself; a tab is part of the number
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }

    const std::size_t firstDigit = i;
    // 64 bits hold any run of significant digits that is still in range, plus one more digit.
    std::uint64_t magnitude = 0;
    int significantDigits = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        if (magnitude == 0 && digit == 0)
            continue; // leading zeros
        if (++significantDigits > (base == 16 ? 8 : 10))
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (i == firstDigit)
        return std::nullopt;

    if (base == 16) {
        // Eight hexadecimal digits are a 32-bit pattern: $FFFFFFFF is -1, and "-" negates that.
        const auto pattern = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

// The locale name the C library takes numbers from: LC_ALL, else LC_NUMERIC, else LANG, the
// first that is set and not empty; "C" where none is.
std::string NumericLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

// The wide facet, not the narrow one: a separator beyond ASCII ("٫" in Arabic locales) is
// several bytes in UTF-8, and the narrow facet would give the first of them alone.
char16_t DecimalPointOf(const std::locale& locale)
{
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    const auto code = static_cast<std::uint32_t>(point);
    const bool oneUtf16Unit = code != 0 && code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF);
    return oneUtf16Unit ? static_cast<char16_t>(code) : u'.';
}

// Code points in UTF-16 and UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    const auto byte = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
}

// The code point that starts at text[i] and the number of bytes it takes; U+FFFD and one byte for
// anything malformed: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a value beyond U+10FFFF.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
        return {kReplacement, 1};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return {kReplacement, 1};
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {kReplacement, 1};
    return {c, length};
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const char* localeName)
{
    TFormatSettings settings;
    const std::string name = *localeName == '\0' ? NumericLocaleName() : localeName;
    try {
        settings.DecimalSeparator = DecimalPointOf(std::locale(name));
    } catch (const std::runtime_error&) {
        // A locale this system does not have: the separator stays ".".
    }
    return settings;
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::FromLocale("");
    return settings;
}

std::int32_t StrToInt(std::u16string_view text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    RaiseNotAnInteger(text);
}

std::u16string IntToStr(std::int64_t value)
{
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return {digits.data(), end};
}

namespace {

// Every digit of a finite double: it has at most 767 significant decimal digits, so this is its
// exact value, "d.ddd...e±xx" after a "-" for a negative value. The longest text is "-d." and 766
// digits, then "e-324".
constexpr int kExactDigits = 766;
struct ExactText {
    std::array<char, 3 + kExactDigits + 5 + 1> Text{};
    std::size_t Length = 0;
};

ExactText ExactScientific(double value)
{
    ExactText exact;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::to_chars(exact.Text.data(), exact.Text.data() + exact.Text.size(), value,
                                            std::chars_format::scientific, kExactDigits);
    if (error != std::errc{})
        std::abort(); // cannot happen: the buffer holds the longest text
    exact.Length = static_cast<std::size_t>(end - exact.Text.data());
#else
    // A C++ library without to_chars for doubles yet (Emscripten's): its C library's printf, which
    // works the digits out exactly (musl's does), in the same form.
    const int length = std::snprintf(exact.Text.data(), exact.Text.size(), "%.*e", kExactDigits, value);
    if (length < 0 || static_cast<std::size_t>(length) >= exact.Text.size())
        std::abort(); // cannot happen: the buffer holds the longest text
    exact.Length = static_cast<std::size_t>(length);
#endif
    return exact;
}

} // namespace

std::string ShortestText(double value)
{
    if (std::isnan(value))
        return "nan"; // a NaN's sign says nothing
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    std::array<char, 32> text{};
#if defined(__cpp_lib_to_chars)
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
#else
    // The fewest significant digits that read back as the same double, in to_chars' form.
    for (int digits = 1;; ++digits) {
        std::snprintf(text.data(), text.size(), "%.*g", digits, value);
        if (digits == 17 || std::strtod(text.data(), nullptr) == value)
            return text.data();
    }
#endif
}

std::u16string FloatToStr(double value, const TFormatSettings& settings)
{
    constexpr int kPrecision = 15;
    if (value == 0)
        return u"0"; // negative zero too
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";

    const ExactText exact = ExactScientific(value);
    const std::string_view written(exact.Text.data(), exact.Length);
    // It reads "d.ddd...e±xx", after a "-" for a negative value.
    const bool negative = written.front() == '-';
    const std::size_t e = written.find('e');
    char digits[kPrecision + 1] = {};
    int count = 0;
    for (const char c : written.substr(0, e))
        if (c >= '0' && c <= '9' && count <= kPrecision)
            digits[count++] = c;
    int exponent = 0;
    for (const char c : written.substr(e + 2))
        exponent = exponent * 10 + (c - '0');
    exponent = (written[e + 1] == '-' ? -exponent : exponent) + 1; // digits before the decimal point

    // A 16th digit of 5 or more rounds up; a carry out of the first digit adds one to the exponent.
    count = kPrecision;
    if (digits[kPrecision] >= '5') {
        int k = kPrecision - 1;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    std::u16string text;
    const auto appendDigits = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            text += static_cast<char16_t>(digits[k]);
    };
    if (negative)
        text += u'-';
    const char16_t separator = settings.DecimalSeparator;
    if (exponent >= -3 && exponent <= kPrecision) {
        if (exponent <= 0) {
            text += u'0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), u'0');
            appendDigits(0, count);
        } else {
            for (int k = 0; k < exponent; ++k)
                text += k < count ? static_cast<char16_t>(digits[k]) : u'0';
            if (count > exponent) {
                text += separator;
                appendDigits(exponent, count);
            }
        }
    } else {
        text += static_cast<char16_t>(digits[0]);
        if (count > 1) {
            text += separator;
            appendDigits(1, count);
        }
        text += u'E';
        text += IntToStr(exponent - 1);
    }
    return text;
}

std::u16string FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = DecodeUtf8(text, i);
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}
