#pragma once

// What the Win32 window tests drive the windows with: the event loop run until something happens,
// real input through SendInput (key states and all, as a user's), the pictures the windows show
// read back, and the application's message boxes found, read and answered.

#include "Graphics.h"
#include "Win32Forms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Runs the event loop until the condition holds or the time is up; whether it held. Wine brings
// input and repaints with a lag, so a test waits for what it expects rather than for a fixed time.
inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Application->ProcessMessages();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Runs the event loop for a while: for what must not happen.
inline void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

// Runs the event loop until the input sent so far has been handled.
inline void Settle()
{
    PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, 2s);
    PumpFor(50ms);
}

inline INPUT KeyInput(WORD key, bool up, bool extended = false)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Presses and releases a key with the modifiers held, as the user would, and lets the window
// handle it.
inline void Press(WORD key, std::initializer_list<WORD> modifiers = {}, bool extended = false)
{
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key, false, extended));
    inputs.push_back(KeyInput(key, true, extended));
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
        inputs.push_back(KeyInput(*modifier, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Settle();
}

// Clicks the left button at the middle of the window.
inline void Click(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const POINT middle{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    // Nothing of this process's covers the spot: the click is for the window.
    if (HWND covering = WindowFromPoint(middle); covering && covering != window && !IsChild(window, covering))
        ADD_FAILURE() << "the window is covered where it is clicked";
    SetCursorPos(middle.x, middle.y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
    Settle();
}

inline std::u16string WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

inline std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control's place and size in its parent's client area.
inline RECT PlaceOf(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

inline SIZE ClientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// A field's selection as [start, end).
inline std::pair<DWORD, DWORD> Selection(HWND field)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// A picture as 0xFFRRGGBB pixels, row by row.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<TPixel> Pixels;

    TPixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
    friend bool operator==(const Picture&, const Picture&) = default;
};

inline Picture PictureOf(const TCanvas& canvas)
{
    Picture picture{canvas.Width(), canvas.Height(), {}};
    for (int y = 0; y < canvas.Height(); ++y)
        picture.Pixels.insert(picture.Pixels.end(), canvas.Bits() + y * canvas.Stride(),
                              canvas.Bits() + y * canvas.Stride() + canvas.Width());
    return picture;
}

// What the window shows on the screen, read back from its device context.
inline Picture ShownPicture(HWND window)
{
    const SIZE size = ClientSize(window);
    Picture picture{size.cx, size.cy, {}};
    const WindowDC dc(window);
    const MemoryDC memory(dc.Get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap)
        return picture;
    {
        const SelectedObject selected(memory.Get(), bitmap.get());
        BitBlt(memory.Get(), 0, 0, size.cx, size.cy, dc.Get(), 0, 0, SRCCOPY);
    }
    GdiFlush();
    const auto* pixels = static_cast<const TPixel*>(bits);
    for (int i = 0; i < size.cx * size.cy; ++i)
        picture.Pixels.push_back(pixels[i] | 0xFF000000u);
    return picture;
}

// A message box as the user saw it.
struct ShownMessageBox {
    bool Shown = false;
    std::u16string Title;
    std::u16string Text;
    bool ErrorIcon = false;
    std::vector<int> Buttons; // their command ids
    HWND Owner = nullptr;
    bool OwnerDisabled = false; // modal to the application
    RECT Frame{};               // the box on the screen
    RECT OkButton{};            // its OK button on the screen
    RECT Screen{};              // the work area of the box's screen
    std::u16string Copied;      // what Ctrl+C in the box put on the clipboard
};

inline std::u16string ClipboardText()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const char16_t*>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

inline void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Runs the action, which may show a message box on this thread; a watcher on another thread reads
// the box and presses its OK button. What the box showed, if one did.
inline ShownMessageBox AnswerMessageBox(const std::function<void()>& action)
{
    ShownMessageBox shown;
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            HWND box = nullptr;
            EnumThreadWindows(
                thread,
                [](HWND window, LPARAM found) -> BOOL {
                    if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
                        *reinterpret_cast<HWND*>(found) = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&box));
            if (!box) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            shown.Shown = true;
            shown.Title = WindowText(box);
            shown.Owner = GetWindow(box, GW_OWNER);
            shown.OwnerDisabled = shown.Owner && !IsWindowEnabled(shown.Owner);
            GetWindowRect(box, &shown.Frame);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
            shown.Screen = monitor.rcWork;
            const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                const std::wstring kind = ClassOf(child);
                const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
                if (kind == L"Button") {
                    shown.Buttons.push_back(GetDlgCtrlID(child));
                    GetWindowRect(child, &shown.OkButton);
                } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
                    shown.ErrorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == errorIcon;
                } else if (kind == L"Static") {
                    shown.Text = WindowText(child);
                }
            }
            // Ctrl+C, as the user presses it in the box, and what it copied. The keys go to the
            // foreground window, which the box becomes when the window manager gets round to it (on
            // a loaded machine, seconds later): they are pressed again until something is copied.
            EmptyTheClipboard();
            const INPUT keys[] = {KeyInput(VK_CONTROL, false), KeyInput('C', false), KeyInput('C', true),
                                  KeyInput(VK_CONTROL, true)};
            for (int attempt = 0; attempt < 20 && shown.Copied.empty(); ++attempt) {
                SetForegroundWindow(box);
                for (int wait = 0; wait < 100 && GetForegroundWindow() != box; ++wait)
                    std::this_thread::sleep_for(10ms);
                SendInput(4, const_cast<INPUT*>(keys), sizeof(INPUT));
                for (int wait = 0; wait < 100 && (shown.Copied = ClipboardText()).empty(); ++wait)
                    std::this_thread::sleep_for(10ms);
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
    });
    action();
    done = true;
    watcher.join();
    return shown;
}

// Red, black and the background, as a run paints them.
constexpr TPixel kRed = PixelOfRGB(255, 0, 0);
constexpr TPixel kBlack = PixelOfRGB(0, 0, 0);
