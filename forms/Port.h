#pragma once

// What a windowing system provides the class library: the contract between the library's shared
// code and a port. The shared code (Forms.cpp, Controls.cpp) does everything that is the same on
// every windowing system: the application object and its exception handler, the error box's text
// and title, loading a form from its declaration, scaling the layout to the font, the tab order,
// the fields' texts, the paint box's canvas and the pace at which it reaches the screen. A port
// makes the native windows and controls, runs the event loop and reads the desktop's settings;
// it defines every class and function declared here, and nothing outside its folder knows which
// port is built.
//
// A port's checklist, for a windowing system "name":
//  1. forms/name/: the classes deriving from the four TNative interfaces below, and the functions
//     of namespace port. Its event handlers must let no exception reach the windowing system's
//     own frames: a failure goes to HandToApplication, and the event loop goes on.
//  2. forms/name/CMakeLists.txt: target_sources(forms PRIVATE ...) with every file listed, the
//     toolkit linked PRIVATE, and an INTERFACE target forms_name with the port's headers, for its
//     tests. The top CMakeLists.txt picks the folder by the platform (FORMS_TOOLKIT).
//  3. tests/name/: a TWindowDriver (tests/window/WindowDriver.h) that drives the windows with the
//     windowing system's own input, which runs the window's behaviour table; and the checks only
//     that port has.

#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Where a control goes on its form and what it says at first. The bounds are scaled to the form's
// font already; a field takes its height, and a label its size, from the font itself.
struct TControlPlace {
    const char* Name;
    TRect Bounds;
    std::u16string_view Text;
};

// The application's native part, made before anything else of the port (port::MakeApplication).
struct TApplication::TNative {
    virtual ~TNative() = default;

    // The path of the program's executable, whose file name titles the error boxes.
    virtual std::u16string ExecutablePath() const = 0;
    // What every form shares: the classic look of the controls, the program's icon, and the
    // windowing system's own texts (a field's context menu) in the user's language.
    virtual void Initialize() = 0;
    // The id the desktop matches the program's windows to its launcher by, where it does.
    virtual void SetApplicationId(std::u16string_view id) = 0;
    // Shows the main form as the program was asked to show it when started (normal, maximised, or
    // minimised without activation) and handles events until it is closed. Where the windowing
    // system runs the loop itself, this hands it the program and does not return.
    virtual void Run(TForm::TNative& mainForm) = 0;
    // Handles the events waiting, and returns.
    virtual void ProcessMessages() = 0;
    // An event handler that the class library ran has returned (TApplication::Dispatch): what
    // the port held back while it ran, a request to close a window, is carried out now.
    virtual void EventHandled() = 0;
    // The error box: the message, an error icon and an OK button, titled so, modal to the
    // application, over the window the user works in. Returns once the user has dismissed it,
    // with the activation and the focus back where they were; where the windowing system cannot
    // wait inside a handler, it returns at once, and the box keeps the rest of the program's
    // windows from taking input until it is dismissed.
    virtual void ShowErrorBox(std::u16string_view title, std::u16string_view message) = 0;
};

// A form's native part: its window, and the controls made on it. Made by port::MakeForm when the
// form is constructed; the form then declares itself through the calls below, in this order:
// the caption, colour and font, every control, the labels' controls, the tab order, the size.
struct TForm::TNative {
    virtual ~TNative() = default;

    virtual void SetCaption(std::u16string_view caption) = 0;
    virtual void SetColor(TColor color) = 0;
    // Takes the font for the window and its controls, at the screen's density (8 points are 11
    // pixels at 96 dots per inch), and returns the height of its text as the desktop the layouts
    // are designed on measures it: the height of "0" there, 13 pixels for Tahoma 8 points.
    virtual int SetFont(const TFontDeclaration& font) = 0;

    // A push button, as StdCtrls.h describes it, that calls onClick (if any) when it is pressed.
    virtual std::unique_ptr<TControl::TNative> CreateButton(const TControlPlace& place,
                                                            std::function<void()> onClick) = 0;
    // A field, as high as the font's character height plus eight borders (21 pixels at the
    // design font).
    virtual std::unique_ptr<TEdit::TNative> CreateEdit(const TControlPlace& place) = 0;
    // A label, as large as its text in the form's font, its baseline where a field's beside it is.
    virtual std::unique_ptr<TControl::TNative> CreateLabel(const TControlPlace& place) = 0;
    // A drawing area that shows the paint box's canvas scaled to its own size in device pixels,
    // each canvas pixel a block of them (nearest neighbour: a device pixel takes the colour of the
    // canvas pixel its centre falls on), and tells it when it has painted (TPaintBox::Painted).
    virtual std::unique_ptr<TPaintBox::TNative> CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox) = 0;

    // The label names the control for screen readers.
    virtual void SetLabelFor(TControl::TNative& label, TControl::TNative& control) = 0;
    // Tab and Shift+Tab, and the arrow keys on a button, move the focus through these controls
    // in this order, wrapping around; the window's first activation focuses the first of them,
    // and every later activation the one that last had the focus. Ctrl+Tab moves nothing.
    virtual void SetTabOrder(std::span<TControl::TNative* const> tabStops) = 0;
    // The client area's size; the window is placed where the windowing system places new windows,
    // and can be resized, the controls keeping their places.
    virtual void SetClientSize(int width, int height) = 0;
    virtual void Show() = 0;
};

// A control's native part. It lives as long as the control, and longer than its window, which the
// form's native part destroys first: it must not reach the window when it goes.
struct TControl::TNative {
    virtual ~TNative() = default;
};

struct TEdit::TNative : TControl::TNative {
    virtual std::u16string Text() const = 0;
    // Replaces the text and shows it from its start, with the caret before its first character.
    virtual void SetText(std::u16string_view text) = 0;
};

struct TPaintBox::TNative : TControl::TNative {
    // Brings the canvas to the screen now. Called while an event handler holds the event loop, at
    // most once a display frame: it paints the drawing area, and answers the windowing system's
    // checks that the program is alive (a window manager's ping, the system's hung-window test),
    // so that a long run is never taken for a program that hangs. It handles no input and no
    // request to close a window: those wait until the handler has returned (TApplication's
    // Handling()), and are handled then, in order.
    virtual void ShowNow() = 0;
    // Has the canvas brought to the screen once the event loop runs again.
    virtual void ShowLater() = 0;
};

// Hands an exception that left an event handler to the application's handler, which tells the
// user; false where there is no application to take it. A port's guards call it.
bool HandToApplication(const std::exception& error);

// Reads the desktop's settings again: its colours, for the canvases, and the decimal separator of
// the user's regional settings. The application reads them as it initialises; a port calls this
// whenever the desktop announces that they have changed.
void TakeDesktopSettings();

namespace port {

std::unique_ptr<TApplication::TNative> MakeApplication(int& argc, char** argv);
std::unique_ptr<TForm::TNative> MakeForm();

// What the windowing system's paths and texts are made of, for the application's title: the file
// name a path ends in, and a text in lower case, the same whatever the user's language.
std::u16string_view FileName(std::u16string_view path);
std::u16string LowerCase(std::u16string_view text);

// The desktop's settings: the pixel of one of its colours (clBtnFace, clWindowText), and the first
// character of the decimal separator of the user's regional settings ('.' where they give none).
TPixel DesktopColor(TColor color);
char16_t DecimalSeparator();

// A clock reading that each run seeds its generator from: a fresh one at every click.
std::uint64_t SeedClock();

} // namespace port
