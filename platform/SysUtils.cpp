#include "SysUtils.h"

#include "Exceptions.h"

#include <QtGlobal>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string_view>

namespace {

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = 16; // larger than any base: "not a digit"
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The value of the text, or nothing where it breaks the integer grammar or range.
std::optional<std::int32_t> ParseInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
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

    const qsizetype firstDigit = i;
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
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(pattern)) : pattern;
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const char* localeName)
{
    TFormatSettings settings;
    // A private locale object: the process-wide locale that Qt and the C library use stays as it is.
    if (locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(nullptr))) {
        const QString separator = QString::fromLocal8Bit(nl_langinfo_l(RADIXCHAR, locale));
        if (!separator.isEmpty())
            settings.DecimalSeparator = separator.front();
        freelocale(locale);
    }
    return settings;
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::FromLocale("");
    return settings;
}

std::int32_t StrToInt(const QString& text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QString IntToStr(std::int64_t value)
{
    return QString::number(value);
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    constexpr int kPrecision = 15;
    if (value == 0)
        return QStringLiteral("0"); // negative zero too
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // Every digit of the double: a finite double has at most 767 significant decimal digits, so
    // this is its exact value and the rounding below is the only one. The longest text is
    // "-d." and 766 digits, then "e-324".
    constexpr int kExactDigits = 766;
    std::array<char, 3 + kExactDigits + 5> exact;
    const auto [end, error] =
        std::to_chars(exact.data(), exact.data() + exact.size(), value, std::chars_format::scientific, kExactDigits);
    if (error != std::errc{})
        qFatal("FloatToStr: the digits of %.17g do not fit in %zu characters", value, exact.size());
    const std::string_view written(exact.data(), static_cast<std::size_t>(end - exact.data()));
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

    QString text;
    if (negative)
        text += u'-';
    const QChar separator = settings.DecimalSeparator;
    if (exponent >= -3 && exponent <= kPrecision) {
        if (exponent <= 0) {
            text += u'0';
            text += separator;
            text += QString(-exponent, u'0');
            text += QLatin1StringView(digits, count);
        } else {
            for (int k = 0; k < exponent; ++k)
                text += k < count ? QChar(digits[k]) : u'0';
            if (count > exponent) {
                text += separator;
                text += QLatin1StringView(digits + exponent, count - exponent);
            }
        }
    } else {
        text += QChar(digits[0]);
        if (count > 1) {
            text += separator;
            text += QLatin1StringView(digits + 1, count - 1);
        }
        text += u'E';
        text += QString::number(exponent - 1);
    }
    return text;
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}
