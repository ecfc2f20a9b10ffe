// FloatToStr on any double against a reference written to be obviously right rather than fast:
// the C library's printf gives the exact decimal expansion, 16 of its digits are rounded as a
// whole number, and the notation is chosen from the decimal exponent. The input's first eight
// bytes are the double's bits, a ninth picks the decimal separator; a mismatch aborts, which the
// fuzzer reports with the input.

#include "BitCast.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kSeparators[] = {u'.', u',', u'\u066B', u' '}; // the last two: Arabic, and a space

std::u16string ReferenceFloatToStr(double value, char16_t separator)
{
    if (value == 0)
        return u"0";
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";

    // glibc's printf writes every digit of the exact value when asked for enough of them (a
    // double has at most 767 significant ones): "d.ddd…e±x".
    std::array<char, 1024> printed{};
    std::snprintf(printed.data(), printed.size(), "%.800e", std::fabs(value));
    const std::string exact(printed.data());
    const std::string digits = exact.substr(0, 1) + exact.substr(2, 800);
    int exponent = std::atoi(exact.c_str() + exact.find('e') + 1) + 1; // digits before the point

    // Fifteen significant digits, a 16th of 5 or more rounding up: sixteen of them plus 5, then
    // the 16th dropped. A carry makes it 10^15, one digit more.
    std::uint64_t rounded = (std::stoull(digits.substr(0, 16)) + 5) / 10;
    if (rounded == 1'000'000'000'000'000) {
        rounded /= 10;
        ++exponent;
    }
    std::string significant = std::to_string(rounded);
    significant.erase(significant.find_last_not_of('0') + 1);

    std::string text = value < 0 ? "-" : "";
    constexpr char kPoint = '.'; // replaced by the separator below
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += '0';
            text += kPoint;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += significant;
        } else {
            const auto whole = static_cast<std::size_t>(exponent);
            std::string integer = significant.substr(0, whole);
            integer.resize(whole, '0');
            text += integer;
            if (significant.size() > whole) {
                text += kPoint;
                text += significant.substr(whole);
            }
        }
    } else {
        text += significant.front();
        if (significant.size() > 1) {
            text += kPoint;
            text += significant.substr(1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    std::u16string written(text.begin(), text.end());
    std::replace(written.begin(), written.end(), u'.', separator);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bits little-endian, so that an input means the same double on every machine.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < std::min(size, sizeof bits); ++i)
        bits |= std::uint64_t{data[i]} << (8 * i);
    const double value = BitCast<double>(bits);
    const char16_t separator = size > sizeof bits ? kSeparators[data[sizeof bits] % std::size(kSeparators)] : u'.';

    const std::u16string expected = ReferenceFloatToStr(value, separator);
    const std::u16string actual = FloatToStr(value, TFormatSettings{.DecimalSeparator = separator});
    if (actual != expected) {
        std::fprintf(stderr, "FloatToStr(%.17g) with '%s': \"%s\", the reference writes \"%s\"\n", value,
                     Utf16ToUtf8(std::u16string(1, separator)).c_str(), Utf16ToUtf8(actual).c_str(),
                     Utf16ToUtf8(expected).c_str());
        std::abort();
    }
    return 0;
}
