#pragma once

// The Win32 half of the class library: what the application, forms and controls are made of on
// Windows, for the library's own sources and for tests that drive the windows.

#include "Forms.h"
#include "Handles.h"
#include "Win32.h"

#include <chrono>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

struct TApplication::TNative {
    HINSTANCE Instance = nullptr;
    // The program's icon (the resource MAINICON) at the sizes Windows shows a window's icons;
    // none where the executable has no such resource.
    UniqueIcon LargeIcon;
    UniqueIcon SmallIcon;
};

struct TForm::TNative {
    // The form's font, then its window, which uses the font to its end and so goes first.
    UniqueFont Font;
    UniqueWindow Window;
    TColor Color = clBtnFace;
    UniqueBrush OwnBrush; // for a colour that is not one of the desktop's
    // The text height of the form's font ("0" measured in it), the one the layout was designed
    // for, and the font's character height with its leading (tmHeight), which sizes the fields.
    int TextHeight = 0;
    int DesignTextHeight = 0;
    int CharacterHeight = 0;
    int NextControlId = 100; // clear of IDOK and IDCANCEL, which the dialog manager sends itself
    HWND FirstTabStop = nullptr;
    // The control that last had the focus, which gets it back when the window is activated again.
    HWND LastFocus = nullptr;
    bool Activated = false;
    // While a mouse button goes down on a field: a click does not select the field's text.
    bool Clicking = false;
    std::vector<std::pair<HWND, std::function<void()>>> Clicks; // buttons and their handlers

    int Scaled(int designPixels) const;
    // The brush the form's background and labels are painted with.
    HBRUSH Brush() const;
};

struct TControl::TNative {
    HWND Handle = nullptr; // owned by the form's window
    // For a paint box: when its picture was last brought to the screen, and whether a repaint
    // asked for since is still to come.
    std::chrono::steady_clock::time_point LastShown{};
    bool RepaintDue = false;
};

// The windows of the forms and controls, for tests that drive them.
inline HWND Handle(const TForm* form)
{
    return form->Native().Window.get();
}
inline HWND Handle(const TControl* control)
{
    return control->Native().Handle;
}

// Hands an exception that left the handling of a window message to the application's handler.
// No C++ exception may unwind through Windows' own frames between a window procedure and the
// event loop (Windows cannot pass it on, and what it holds on the way would be lost), so every
// window procedure stops them here; anything that is not a std::exception cannot be told to the
// user, and ends the program here (noexcept) rather than unwind on.
template <class Handler>
LRESULT Guarded(Handler&& handler) noexcept
{
    try {
        return handler();
    } catch (const std::exception& error) {
        if (!Application)
            std::terminate();
        Application->HandleException(error);
        return 0;
    }
}

// Registers a window class of the program's, with the arrow cursor and no background of its own.
ATOM RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// Hands the message to the dialog manager of its form, where it is one of the keys that move the
// focus or press a button, and otherwise to its window: how the event loop handles every message.
void HandleMessage(MSG& message);

// The paint box's window class and how its canvas reaches the screen (PaintBoxWindow.cpp).
const wchar_t* PaintBoxClass();
void WatchCanvas(TPaintBox& paintBox);

// The colour a TColor paints, as Windows writes colours (0x00BBGGRR).
COLORREF ColorRef(TColor color);
