/*
 * Catches what event handlers throw and words the error text.
 */
#include "Forms.h"

#include "Exceptions.h"
#include "SysUtils.h"

TApplication* Application = nullptr;

void TApplication::Dispatch(const std::function<void()>& handler)
{
    // Anything not derived from std::exception passes through to the caller.
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

std::u16string ErrorBoxText(const std::exception& error)
{
    const auto* exception = dynamic_cast<const Exception*>(&error);
    std::u16string message = exception ? exception->Message() : Utf8ToUtf16(error.what());
    // Tested for empty first, as back() needs a character; an empty message stays empty.
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    return message;
}
