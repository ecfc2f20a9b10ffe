#pragma once

#include "Win32.h"

#include <string>
#include <string_view>

// The application's error box on Windows: Windows' own message box with the message, an error
// icon and OK, modal to the application over the owner. A message that fits looks as in any
// message box. A longer one is wrapped, anywhere in a word too long for a line, and what does not
// fit on the owner's screen is left out of the middle, marked by "…", so that the box and its
// button stay on the screen; Ctrl+C copies the whole message all the same.
void ShowErrorBox(HWND owner, std::wstring_view title, std::wstring_view message);
