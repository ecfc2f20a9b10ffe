/*
 * Turns failures into typed exceptions whose text is converted to UTF-8 at construction, so what()
 * converts nothing.
 */
#include "Exceptions.h"

#include "SysUtils.h"

#include <string_view>

// Members initialise in declaration order, so utf8_ must stay declared after message_: it converts
// the member, the parameter being already moved from.
Exception::Exception(std::u16string message) : message_(std::move(message)), utf8_(Utf16ToUtf8(message_)) {}

void RaiseInvalidOp()
{
    throw EInvalidOp(u"Invalid floating point operation");
}

void RaiseDrawOutOfRange(double draw)
{
    throw EDrawOutOfRange(u"The random source gave " + Utf8ToUtf16(ShortestText(draw)) + u", a draw outside [0, 1)");
}

void RaiseNotAnInteger(std::u16string_view text)
{
    throw EConvertError(u'\'' + std::u16string(text) + u"' is not a valid integer value");
}
