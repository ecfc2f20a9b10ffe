// The behaviour table's driver on Windows: real input through SendInput, with its key states, and
// what the windows show read back from their windows and from the screen. Wine brings input and
// repaints with a lag, so every read waits for the state it is after, up to a limit.

#include "ScaledPicture.h"
#include "SysUtils.h"
#include "Win32Testing.h"
#include "WindowDriver.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

struct KeyOf {
    const char* Name;
    WORD Key;
    bool Extended;
};

constexpr KeyOf kKeys[] = {
    {"Tab", VK_TAB, false},      {"Space", VK_SPACE, false},    {"Enter", VK_RETURN, false},
    {"KeypadEnter", VK_RETURN, true},                            {"Escape", VK_ESCAPE, false},
    {"Left", VK_LEFT, true},     {"Right", VK_RIGHT, true},     {"Up", VK_UP, true},
    {"Down", VK_DOWN, true},     {"End", VK_END, true},
};

// Counts the paint box's paints while a run holds the event loop, with what the fields show then.
struct PaintWatch {
    std::function<void()> OnPaint;
};

LRESULT CALLBACK WatchPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message == WM_PAINT)
        reinterpret_cast<PaintWatch*>(data)->OnPaint();
    return DefSubclassProc(window, message, wParam, lParam);
}

void Expect(bool waited, const char* what)
{
    if (!waited)
        ADD_FAILURE() << "waited in vain: " << what;
}

class Win32Driver final : public TWindowDriver {
public:
    void Open(TFormKind form) override
    {
        form_ = MakeFormUnderTest(form);
        form_.Form->Show();
        SetForegroundWindow(FormWindow());
        if (!PumpUntil([&] { return GetFocus() == Handle("Button1"); }))
            throw std::runtime_error("the first activation did not focus the button");
    }

    void Close() override
    {
        form_ = {};
        PumpFor(20ms);
    }

    void Press(const TKeyChord& chord) override
    {
        std::vector<WORD> modifiers;
        if (chord.Shift)
            modifiers.push_back(VK_SHIFT);
        if (chord.Ctrl)
            modifiers.push_back(VK_CONTROL);
        if (chord.Alt)
            modifiers.push_back(VK_MENU);
        WORD key = 0;
        bool extended = false;
        for (const KeyOf& known : kKeys)
            if (chord.Key == known.Name) {
                key = known.Key;
                extended = known.Extended;
            }
        if (key == 0 && chord.Key.size() == 1)
            key = static_cast<WORD>(VkKeyScanW(static_cast<wchar_t>(chord.Key[0])) & 0xFF);
        if (key == 0)
            throw std::invalid_argument("no such key: " + chord.Key);
        std::vector<INPUT> inputs;
        for (WORD modifier : modifiers)
            inputs.push_back(KeyInput(modifier, false));
        inputs.push_back(KeyInput(key, false, extended));
        inputs.push_back(KeyInput(key, true, extended));
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            inputs.push_back(KeyInput(*modifier, true));
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        Settle();
    }

    void Click(const std::string& control) override { ::Click(Handle(control)); }

    void TypeInto(const std::string& field, const std::u16string& text) override
    {
        HWND edit = Handle(field);
        ::Click(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_CLEAR, 0, 0);
        for (const char16_t c : text)
            SendMessageW(edit, WM_CHAR, c, 0);
    }

    void PasteInto(const std::string& field, const std::u16string& text) override
    {
        PutOnTheClipboard(text);
        HWND edit = Handle(field);
        ::Click(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        ::Press('V', {VK_CONTROL});
    }

    void Resize(int clientWidth, int clientHeight) override
    {
        RECT frame{0, 0, clientWidth, clientHeight};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(FormWindow(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(FormWindow(), GWL_EXSTYLE)));
        SetWindowPos(FormWindow(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
        Expect(PumpUntil([&] { return ClientSize(FormWindow()).cx == clientWidth && ClientSize(FormWindow()).cy == clientHeight; }),
               "the window resized");
    }

    void LeaveAndComeBack() override
    {
        {
            const UniqueWindow other(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1000, 600,
                                                     200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
            SetForegroundWindow(other.get());
            Expect(PumpUntil([&] { return GetForegroundWindow() == other.get(); }), "the other window activated");
        }
        TakeTheActivationBack();
    }

    void MinimiseAndRestore() override
    {
        ShowWindow(FormWindow(), SW_MINIMIZE);
        Expect(PumpUntil([&] { return IsIconic(FormWindow()) != FALSE; }), "the window minimised");
        // Wine reports the window minimised at once, while the window manager may carry the
        // minimising out later and so undo a restore asked for in between: the restore is asked for
        // again until it holds.
        for (int attempt = 0; attempt < 10 && IsIconic(FormWindow()); ++attempt) {
            ShowWindow(FormWindow(), SW_RESTORE);
            PumpUntil([&] { return !IsIconic(FormWindow()); }, 1s);
        }
        Expect(!IsIconic(FormWindow()), "the window restored");
        TakeTheActivationBack();
    }

    void CoverAndUncover() override
    {
        RECT area{};
        GetWindowRect(Handle("PaintBox1"), &area);
        {
            const UniqueWindow cover(CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                                     area.left, area.top, area.right - area.left, area.bottom - area.top,
                                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
            PumpFor(100ms);
        }
        PumpFor(100ms);
    }

    std::vector<TFieldTexts> RunWithInputDuring(const std::string& button, char16_t key, const std::string& field,
                                                const std::vector<std::string>& watched) override
    {
        std::vector<TFieldTexts> paints;
        bool running = false;
        PaintWatch watch{[&] {
            if (!running)
                return;
            if (paints.empty())
                PostMessageW(Handle(field), WM_CHAR, key, 0); // input during the run
            TFieldTexts texts;
            for (const std::string& name : watched)
                texts[name] = Text(name);
            paints.push_back(std::move(texts));
        }};
        SetWindowSubclass(Handle("PaintBox1"), WatchPaints, 1, reinterpret_cast<DWORD_PTR>(&watch));
        running = true;
        SendMessageW(Handle(button), BM_CLICK, 0, 0); // returns once the run is over
        running = false;
        RemoveWindowSubclass(Handle("PaintBox1"), WatchPaints, 1);
        Expect(PumpUntil([&] { return Text(field).find(key) != std::u16string::npos; }), "the key typed during the run");
        return paints;
    }

    TShownErrorBox AnswerErrorBox(const std::function<void()>& action) override
    {
        const ShownMessageBox box = AnswerMessageBox(action);
        if (box.Shown)
            Expect(PumpUntil([&] { return IsWindowEnabled(FormWindow()) != FALSE && GetFocus() != nullptr; }),
                   "the window usable after the box");
        return {.Shown = box.Shown,
                .Title = box.Title,
                .Text = box.Text,
                .ErrorIcon = box.ErrorIcon,
                .OkButtonOnly = box.Buttons == std::vector<int>{IDOK},
                .Modal = box.Owner == FormWindow() && box.OwnerDisabled,
                .Copied = box.Copied,
                .Spoken = std::nullopt};
    }

    TShownWindow Window() override
    {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Handle("Edit1"), WM_GETFONT, 0, 0)), sizeof font, &font);
        // A corner of the client area where no control lies shows the window's background.
        const ::Picture client = ShownPicture(FormWindow());
        return {.Caption = WindowText(FormWindow()),
                .ClientWidth = ClientSize(FormWindow()).cx,
                .ClientHeight = ClientSize(FormWindow()).cy,
                .FontFamily = Utf16ToUtf8(FromWide(font.lfFaceName)),
                .FontPixels = -font.lfHeight,
                .BackgroundIsButtonFace = client.Width > 2 && client.At(2, 2) == ColorToPixel(clBtnFace),
                .Visible = IsWindowVisible(FormWindow()) != FALSE};
    }

    std::u16string Text(const std::string& field) override { return WindowText(Handle(field)); }

    std::string Focused() override
    {
        HWND focused = GetFocus();
        for (const auto& [name, control] : form_.Controls)
            if (::Handle(control) == focused)
                return name;
        return {};
    }

    std::pair<int, int> Selection(const std::string& field) override
    {
        const auto [start, end] = ::Selection(Handle(field));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    TShownPlace Place(const std::string& control) override
    {
        HWND handle = Handle(control);
        const RECT place = PlaceOf(handle);
        TShownPlace shown{.Bounds = {place.left, place.top, place.right, place.bottom},
                          .Text = ClassOf(handle) == L"MonteCarloPaintBox" ? std::u16string() : WindowText(handle),
                          .TakesFocus = (GetWindowLongPtrW(handle, GWL_STYLE) & WS_TABSTOP) != 0,
                          .TextWidth = 0};
        if (ClassOf(handle) == L"Static") {
            const WindowDC dc(handle);
            const SelectedObject selected(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0)));
            const std::wstring text = ToWide(shown.Text);
            SIZE extent{};
            GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
            shown.TextWidth = extent.cx;
        }
        return shown;
    }

    // What the drawing area shows, on the canvas's grid.
    TShownPicture Picture() override
    {
        const TCanvas& canvas = form_.PaintBox->Canvas;
        return OnTheCanvasGrid(Shown(), canvas.Width(), canvas.Height());
    }

    bool ShownIsTheCanvas() override
    {
        const TShownPicture shown = Shown();
        return shown.Width == ClientSize(Handle("PaintBox1")).cx && shown.Height == ClientSize(Handle("PaintBox1")).cy &&
               ShowsByNearestNeighbour(shown, form_.PaintBox->Canvas);
    }

    // Screen readers name a field by the label just before it among the window's controls.
    std::u16string AccessibleName(const std::string& field) override
    {
        return WindowText(GetWindow(Handle(field), GW_HWNDPREV));
    }

    std::u16string ApplicationTitle() override { return Application->Title(); }
    char16_t DecimalSeparator() override { return FormatSettings().DecimalSeparator; }
    // FreeType's hinting of Wine's Tahoma at 11 pixels makes some texts up to 5 pixels wider than
    // Windows' Tahoma does.
    int LabelWidthTolerance() const override { return 5; }

private:
    HWND FormWindow() const { return ::Handle(form_.Form.get()); }
    HWND Handle(const std::string& control) const { return ::Handle(form_.Controls.at(control)); }

    // What the screen shows of the drawing area, in device pixels, once Wine has brought the last
    // repaint to it.
    TShownPicture Shown() const
    {
        TShownPicture shown;
        PumpUntil(
            [&] {
                const ::Picture screen = ShownPicture(Handle("PaintBox1"));
                shown = {screen.Width, screen.Height, screen.Pixels};
                return ShowsByNearestNeighbour(shown, form_.PaintBox->Canvas);
            },
            3s);
        return shown;
    }

    // The window is activated again by a click on its drawing area, as a user would: a window
    // manager may not activate a window that the program itself restored or brought to the front,
    // and may take its time. The click is repeated until the window is the foreground window.
    void TakeTheActivationBack()
    {
        SetForegroundWindow(FormWindow());
        for (int attempt = 0; attempt < 10 && GetForegroundWindow() != FormWindow(); ++attempt) {
            ::Click(Handle("PaintBox1"));
            PumpUntil([&] { return GetForegroundWindow() == FormWindow(); }, 2s);
        }
        Expect(PumpUntil([&] { return GetForegroundWindow() == FormWindow() && GetFocus() != nullptr; }, 10s),
               "the window activated again");
    }

    static void PutOnTheClipboard(const std::u16string& text)
    {
        if (!OpenClipboard(nullptr))
            throw std::runtime_error("the clipboard would not open");
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        auto* copy = static_cast<char16_t*>(GlobalLock(memory));
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = u'\0';
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory); // the clipboard owns it now
        CloseClipboard();
    }

    TFormUnderTest form_;
};

} // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver()
{
    return std::make_unique<Win32Driver>();
}
