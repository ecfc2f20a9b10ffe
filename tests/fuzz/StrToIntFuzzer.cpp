// StrToInt on any text against a reference written to be obviously right rather than fast: the
// grammar taken apart piece by piece on a copy of the text, the value left to the standard
// library's conversion of the digits. The input's bytes are read as UTF-8, so that the fuzzer
// reaches every character; a mismatch aborts, which the fuzzer reports with the input.

#include "Exceptions.h"
#include "SysUtils.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexadecimalDigit(char16_t c)
{
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::optional<std::int32_t> ReferenceStrToInt(std::u16string text)
{
    text.erase(0, text.find_first_not_of(u' ')); // all of it where there are only spaces
    bool minus = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        minus = text.front() == u'-';
        text.erase(0, 1);
    }
    bool hexadecimal = false;
    for (const std::u16string prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (text.starts_with(prefix)) {
            hexadecimal = true;
            text.erase(0, prefix.size());
            break;
        }
    }
    if (text.empty())
        return std::nullopt;
    std::string digits;
    for (const char16_t c : text) {
        if (!(hexadecimal ? IsHexadecimalDigit(c) : IsDecimalDigit(c)))
            return std::nullopt;
        digits += static_cast<char>(c);
    }
    digits.erase(0, digits.find_first_not_of('0')); // leading zeros carry nothing; "0" leaves ""
    if (hexadecimal) {
        // At most eight digits, a 32-bit pattern read as signed; a minus negates it.
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t pattern = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
        return static_cast<std::int32_t>(minus ? 0u - pattern : pattern);
    }
    if (digits.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = minus ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

[[noreturn]] void Mismatch(const std::u16string& text, const std::string& what)
{
    std::fprintf(stderr, "StrToInt(\"%s\"): %s\n", Utf16ToUtf8(text).c_str(), what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = Utf8ToUtf16({reinterpret_cast<const char*>(data), size});
    const std::optional<std::int32_t> expected = ReferenceStrToInt(text);
    try {
        const std::int32_t value = StrToInt(text);
        if (!expected)
            Mismatch(text, "accepted, the reference rejects it");
        if (value != *expected)
            Mismatch(text, std::to_string(value) + ", the reference reads " + std::to_string(*expected));
    } catch (const EConvertError& error) {
        if (expected)
            Mismatch(text, "rejected, the reference reads " + std::to_string(*expected));
        if (error.Message() != u'\'' + text + u"' is not a valid integer value")
            Mismatch(text, "rejected with another message");
    }
    return 0;
}
