#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// How numbers are written for the user.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';

    // The settings of the named C locale ("" for the one the environment selects through
    // LC_ALL, LC_NUMERIC and LANG); "." where the locale is unknown or gives no separator.
    static TFormatSettings FromLocale(const char* localeName);
};

// The settings in force: those of the user's locale, read once when first needed.
TFormatSettings& FormatSettings();

// Reads a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or
// "$", "x", "X", "0x", "0X" and hexadecimal digits, and nothing after them. Raises
// EConvertError("'<text>' is not a valid integer value") for anything else.
std::int32_t StrToInt(const QString& text);

QString IntToStr(std::int64_t value);

// The general number format: 15 significant digits, fixed notation from 1E-4 up to below 1E15,
// scientific notation ("1.5E-5", "1E15") outside that range.
QString FloatToStr(double value, const TFormatSettings& settings);
QString FloatToStr(double value);
