#include "Exceptions.h"

#include "SysUtils.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

Exception::Exception(std::u16string message) : message_(std::move(message)), utf8_(Utf16ToUtf8(message_)) {}

void RaiseInvalidOp()
{
    throw EInvalidOp(u"Invalid floating point operation");
}

void RaiseDrawOutOfRange(double draw)
{
    // The shortest text that reads back as the same double: "1.5", "-0.25", "1e+300", "inf", "nan".
    // A NaN's sign says nothing, and is left out.
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), draw).ptr;
    const std::string_view written = std::isnan(draw) ? "nan" : std::string_view(text.data(), end);
    throw EDrawOutOfRange(u"The random source gave " + Utf8ToUtf16(written) + u", a draw outside [0, 1)");
}

void RaiseNotAnInteger(std::u16string_view text)
{
    throw EConvertError(u'\'' + std::u16string(text) + u"' is not a valid integer value");
}
