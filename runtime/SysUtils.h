#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How numbers are written for the user.
struct TFormatSettings {
    char16_t DecimalSeparator = u'.';

    // The settings of the named C++ locale ("" for the one the environment selects through
    // LC_ALL, LC_NUMERIC and LANG); "." where the locale is unknown or gives no separator. Where
    // the operating system keeps the user's settings elsewhere, the windowing layer reads them
    // there and sets FormatSettings() itself.
    static TFormatSettings FromLocale(const char* localeName);
};

// The settings in force: those of the user's locale, read when first needed.
TFormatSettings& FormatSettings();

// Reads a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or
// "$", "x", "X", "0x", "0X" and hexadecimal digits, and nothing after them. Raises
// EConvertError("'<text>' is not a valid integer value") for anything else.
std::int32_t StrToInt(std::u16string_view text);

std::u16string IntToStr(std::int64_t value);

// The general number format: 15 significant digits, fixed notation from 1E-4 up to below 1E15,
// scientific notation ("1.5E-5", "1E15") outside that range.
std::u16string FloatToStr(double value, const TFormatSettings& settings);
std::u16string FloatToStr(double value);

// The shortest text that reads back as the same double: "1.5", "-0.25", "1e+300", "inf", "nan".
std::string ShortestText(double value);

// Between the two encodings of the program's texts: UTF-16 in the windows, UTF-8 in what() and
// on the terminal. An unpaired surrogate or a malformed byte becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
