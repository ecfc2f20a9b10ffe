#pragma once

// The Win32 port of the class library: what the application, forms and controls are made of on
// Windows, for the port's own sources and for tests that drive the windows.

#include "Forms.h"
#include "Handles.h"
#include "Port.h"
#include "Win32.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

class Win32Application final : public TApplication::TNative {
public:
    Win32Application();

    std::u16string ExecutablePath() const override;
    void Initialize() override;
    void SetApplicationId(std::u16string_view id) override;
    void Run(TForm::TNative& mainForm) override;
    void ProcessMessages() override;
    void EventHandled() override;
    void ShowErrorBox(std::u16string_view title, std::u16string_view message) override;

    // The program's icon (the resource MAINICON) at the sizes Windows shows a window's icons;
    // none where the executable has no such resource.
    HICON LargeIcon() const { return largeIcon_.get(); }
    HICON SmallIcon() const { return smallIcon_.get(); }

private:
    HINSTANCE instance_ = nullptr;
    UniqueIcon largeIcon_;
    UniqueIcon smallIcon_;
};

class Win32Form final : public TForm::TNative {
public:
    Win32Form();
    ~Win32Form() override;

    void SetCaption(std::u16string_view caption) override;
    void SetColor(TColor color) override;
    int SetFont(const TFontDeclaration& font) override;
    std::unique_ptr<TControl::TNative> CreateButton(const TControlPlace& place, std::function<void()> onClick) override;
    std::unique_ptr<TEdit::TNative> CreateEdit(const TControlPlace& place) override;
    std::unique_ptr<TControl::TNative> CreateLabel(const TControlPlace& place) override;
    std::unique_ptr<TPaintBox::TNative> CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox) override;
    void SetLabelFor(TControl::TNative& label, TControl::TNative& control) override;
    void SetTabOrder(std::span<TControl::TNative* const> tabStops) override;
    void SetClientSize(int width, int height) override;
    void Show() override;

    HWND Window() const { return window_.get(); }
    // How the program was asked to show its window when started.
    void ShowAsStarted();

    // For the form's and its controls' window procedures.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlMessage(HWND control, bool isButton, UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone, destroyed by Windows (the user closed it).
    void Destroyed() { (void)window_.release(); }
    // Closes the window if it was asked to while a handler ran.
    void CloseIfDue();

private:
    HWND CreateControl(const wchar_t* windowClass, DWORD style, DWORD exStyle, const TControlPlace& place,
                       void* createParameter = nullptr);
    void Subclass(HWND control, bool isButton);
    // Gives the focus back to the control that last had it, or, on the window's first activation,
    // to the first control in the tab order.
    void RestoreFocus();
    // The brush the form's background and labels are painted with.
    HBRUSH Brush() const;

    // The form's font, then its window, which uses the font to its end and so goes first.
    UniqueFont font_;
    UniqueWindow window_;
    TColor color_ = clBtnFace;
    UniqueBrush ownBrush_; // for a colour that is not one of the desktop's
    // The text height of the form's font ("0" measured in it), and the font's character height
    // with its leading (tmHeight), which sizes the fields.
    int textHeight_ = 0;
    int characterHeight_ = 0;
    int nextControlId_ = 100; // clear of IDOK and IDCANCEL, which the dialog manager sends itself
    HWND firstTabStop_ = nullptr;
    // The control that last had the focus, which gets it back when the window is activated again.
    HWND lastFocus_ = nullptr;
    bool activated_ = false;
    // While a mouse button goes down on a field: a click does not select the field's text.
    bool clicking_ = false;
    // Asked to close while an event handler held the event loop: closed once it is over.
    bool closeDue_ = false;
    std::vector<HWND> controls_;                                 // in the order they were made
    std::vector<std::pair<HWND, std::function<void()>>> clicks_; // buttons and their handlers
    std::vector<std::pair<HWND, HWND>> labels_;                  // labels and the controls they name
};

// What every control's native part holds on Windows: its window, a child of the form's.
struct Win32Handle {
    HWND Handle = nullptr;
};

struct Win32Control final : TControl::TNative, Win32Handle {
    explicit Win32Control(HWND handle) : Win32Handle{handle} {}
};

struct Win32Edit final : TEdit::TNative, Win32Handle {
    explicit Win32Edit(HWND handle) : Win32Handle{handle} {}

    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
};

class Win32PaintBox final : public TPaintBox::TNative, public Win32Handle {
public:
    void ShowNow() override;
    void ShowLater() override;
};

// The windows of the forms and controls, for tests that drive them.
inline HWND Handle(const TForm* form)
{
    return static_cast<const Win32Form&>(form->Native()).Window();
}
inline HWND Handle(const TControl* control)
{
    return dynamic_cast<const Win32Handle&>(control->Native()).Handle;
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
        if (!HandToApplication(error))
            std::terminate();
        return 0;
    }
}

// What a window of the program's window classes was made for: the object its creation parameter
// named, kept with the window from its first message (WM_NCCREATE) on; null before that, and once
// the window has let go of it.
template <class Owner>
Owner* OwnerOf(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Registers a window class of the program's, with the arrow cursor and no background of its own.
ATOM RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// The paint box's window class (PaintBoxWindow.cpp); its window's creation parameter is the
// paint box, and it gives the paint box's native part its handle.
const wchar_t* PaintBoxClass();

// The colour a TColor paints, as Windows writes colours (0x00BBGGRR).
COLORREF ColorRef(TColor color);

[[noreturn]] void RaiseLastError(const char* call);
