#include "Win32Forms.h"

#include "ErrorBox.h"
#include "SysUtils.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <system_error>

namespace {

constexpr wchar_t kFormClass[] = L"MonteCarloForm";
constexpr wchar_t kMainIcon[] = L"MAINICON";
// The window's and its controls' styles: a sizeable window with system menu and minimise and
// maximise boxes, whose background is not painted over its controls.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;

std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            RaiseLastError("GetModuleFileNameW");
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2); // cut short: a path longer than MAX_PATH
    }
}

TPixel PixelOf(COLORREF color)
{
    return PixelOfRGB(GetRValue(color), GetGValue(color), GetBValue(color));
}

// How the program was asked to show its window: maximised, or minimised without being activated
// (the application then waits as a task-bar button, and the window comes in its normal size when
// restored); any other request gives the normal window.
int StartupShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        switch (startup.wShowWindow) {
        case SW_SHOWMAXIMIZED:
        case SW_SHOWMINNOACTIVE:
            return startup.wShowWindow;
        default:
            break;
        }
    }
    return SW_SHOWNORMAL;
}

bool IsFormWindow(HWND window)
{
    wchar_t className[std::size(kFormClass) + 1] = {};
    return window && GetClassNameW(window, className, static_cast<int>(std::size(className))) > 0 &&
           std::wstring_view(className) == kFormClass;
}

bool KeyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// Ctrl+Tab moves nothing: the dialog manager would take it for Tab.
bool IsCtrlTab(const MSG& message)
{
    return message.message == WM_KEYDOWN && message.wParam == VK_TAB && KeyHeld(VK_CONTROL);
}

bool IsMainForm(const Win32Form& form)
{
    return Application && Application->MainForm() && &Application->MainForm()->Native() == &form;
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    Win32Form* form = OwnerOf<Win32Form>(window, message, lParam);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return form->HandleMessage(window, message, wParam, lParam); });
}

// The fields' and the button's own keyboard and focus behaviour, on top of Windows' controls.
enum ControlKind : UINT_PTR { kButtonControl = 1, kEditControl = 2 };

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR kind,
                             DWORD_PTR data) noexcept
{
    auto& form = *reinterpret_cast<Win32Form*>(data);
    return Guarded([&] {
        if (message == WM_NCDESTROY)
            RemoveWindowSubclass(window, ControlProc, kind);
        return form.HandleControlMessage(window, kind == kButtonControl, message, wParam, lParam);
    });
}

const wchar_t* FormClass()
{
    static const ATOM atom = RegisterWindowClass(kFormClass, FormProc);
    (void)atom;
    return kFormClass;
}

// The program's icon at a size Windows shows: the resource's own image of that size, unscaled.
UniqueIcon LoadMainIcon(HINSTANCE instance, int sizeMetric)
{
    const int size = GetSystemMetrics(sizeMetric);
    return UniqueIcon(static_cast<HICON>(LoadImageW(instance, kMainIcon, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

// Hands the message to the dialog manager of its form, where it is one of the keys that move the
// focus or press a button, and otherwise to its window: how the event loop handles every message.
void HandleMessage(MSG& message)
{
    if (IsCtrlTab(message))
        return;
    if (HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr; IsFormWindow(root)) {
        if (IsDialogMessageW(root, &message))
            return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Resize(HWND control, int width, int height)
{
    SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND HandleOf(const TControl::TNative& control)
{
    return dynamic_cast<const Win32Handle&>(control).Handle;
}

} // namespace

void RaiseLastError(const char* call)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), call);
}

ATOM RegisterWindowClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    const ATOM registered = RegisterClassExW(&windowClass);
    if (!registered)
        RaiseLastError("RegisterClassExW");
    return registered;
}

COLORREF ColorRef(TColor color)
{
    const TPixel pixel = ColorToPixel(color);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// ---- The application ---------------------------------------------------------------------------

Win32Application::Win32Application() : instance_(GetModuleHandleW(nullptr)) {}

std::u16string Win32Application::ExecutablePath() const
{
    // The command line is the C library's, in the ANSI code page; the title comes from the
    // module's own path in UTF-16 instead, and Windows takes no options from the command line.
    return FromWide(ModulePath());
}

void Win32Application::Initialize()
{
    // The classic look needs nothing: without a manifest that asks for version 6 of the common
    // controls, Windows draws its controls the classic way.
    largeIcon_ = LoadMainIcon(instance_, SM_CXICON);
    smallIcon_ = LoadMainIcon(instance_, SM_CXSMICON);
}

void Win32Application::SetApplicationId(std::u16string_view)
{
    // Nothing to do on Windows: the task bar matches a window to the Start-menu shortcut it was
    // started from by the executable's path, and the reverse-DNS id names the Linux desktops'
    // launcher. An explicit AppUserModelID would have to be written into the shortcut as well.
}

void Win32Application::Run(TForm::TNative& mainForm)
{
    static_cast<Win32Form&>(mainForm).ShowAsStarted();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Guarded([&] {
            HandleMessage(message);
            return LRESULT{0};
        });
}

void Win32Application::ProcessMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For Run, or for whoever runs the event loop, to see.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Guarded([&] {
            HandleMessage(message);
            return LRESULT{0};
        });
    }
}

void Win32Application::EventHandled()
{
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            if (IsFormWindow(window))
                if (auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                    form->CloseIfDue();
            return TRUE;
        },
        0);
}

void Win32Application::ShowErrorBox(std::u16string_view title, std::u16string_view message)
{
    // Over the window the user was working in, which is disabled while the box shows (modal to
    // the application) and gets the activation back afterwards; the focus goes back to the
    // control that had it.
    HWND owner = GetActiveWindow();
    if (!IsFormWindow(owner))
        owner = Application && Application->MainForm() ? Handle(Application->MainForm()) : nullptr;
    HWND focus = GetFocus();
    ::ShowErrorBox(owner, ToWide(title), ToWide(message));
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

namespace port {

std::unique_ptr<TApplication::TNative> MakeApplication(int&, char**)
{
    return std::make_unique<Win32Application>();
}

std::unique_ptr<TForm::TNative> MakeForm()
{
    return std::make_unique<Win32Form>();
}

std::u16string_view FileName(std::u16string_view path)
{
    const auto separator = path.find_last_of(u"\\/:");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::u16string LowerCase(std::u16string_view text)
{
    // Windows' own case mapping, the same whatever the user's language.
    if (text.empty())
        return {};
    const std::wstring wide = ToWide(text);
    std::wstring lower(wide.size() * 2, L'\0'); // a lower-case form may be longer
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.c_str(), static_cast<int>(wide.size()),
                                     lower.data(), static_cast<int>(lower.size()), nullptr, nullptr, 0);
    if (length == 0)
        RaiseLastError("LCMapStringEx");
    lower.resize(static_cast<std::size_t>(length));
    return FromWide(lower);
}

TPixel DesktopColor(TColor color)
{
    return PixelOf(GetSysColor(color == clWindowText ? COLOR_WINDOWTEXT : COLOR_BTNFACE));
}

// Windows allows up to three characters; the program writes one, the first.
char16_t DecimalSeparator()
{
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, std::size(separator)) > 1)
        return static_cast<char16_t>(separator[0]);
    return u'.';
}

// The high-resolution performance counter, which runs at a fixed rate of at least a megahertz.
std::uint64_t SeedClock()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<std::uint64_t>(counter.QuadPart);
}

} // namespace port

// ---- Forms -------------------------------------------------------------------------------------

Win32Form::Win32Form()
{
    // Placed where Windows places a new window; sized once its layout is loaded.
    HWND window = CreateWindowExW(kFormExStyle, FormClass(), L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        RaiseLastError("CreateWindowExW");
    window_.reset(window);
    if (Application) {
        const auto& application = static_cast<const Win32Application&>(Application->Native());
        if (application.LargeIcon())
            SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.LargeIcon()));
        if (application.SmallIcon())
            SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.SmallIcon()));
    }
}

Win32Form::~Win32Form()
{
    // Destroyed by the program, not closed by the user: the window goes without telling the form,
    // which is going itself (and, being the main form, must not end the event loop on the way).
    if (HWND window = window_.release()) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

void Win32Form::CloseIfDue()
{
    if (std::exchange(closeDue_, false))
        PostMessageW(window_.get(), WM_CLOSE, 0, 0);
}

void Win32Form::Show()
{
    ShowWindow(window_.get(), SW_SHOWNORMAL);
}

void Win32Form::ShowAsStarted()
{
    ShowWindow(window_.get(), StartupShowCommand());
}

HBRUSH Win32Form::Brush() const
{
    if (ownBrush_)
        return ownBrush_.get();
    return GetSysColorBrush(static_cast<int>(color_ & 0xFF));
}

void Win32Form::RestoreFocus()
{
    HWND target = activated_ ? lastFocus_ : firstTabStop_;
    activated_ = true;
    if (target && IsWindow(target) && IsChild(window_.get(), target))
        SetFocus(target);
}

LRESULT Win32Form::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A button's click. The dialog manager's own IDOK and IDCANCEL, for Enter in a field
        // and Escape, match no button: the window has no default and no cancel button.
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
            const auto control = reinterpret_cast<HWND>(lParam);
            for (const auto& [button, handler] : clicks_) {
                if (button == control && LOWORD(wParam) == GetDlgCtrlID(button))
                    handler();
            }
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            RestoreFocus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // The window itself was given the focus (restored from minimised, say): it goes on
        // to the control.
        RestoreFocus();
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Brush());
        return 1;
    }
    case WM_CTLCOLORSTATIC: {
        // The labels: the form's colour behind the text in the desktop's text colour.
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, ColorRef(color_));
        return reinterpret_cast<LRESULT>(Brush());
    }
    case WM_CLOSE:
        // Sent while a handler holds the event loop (a message another thread or program sends
        // is handled inside the handler's keep-alive): the window closes once the handler is
        // over, as the user's own input to it waits until then.
        if (Application && Application->Handling()) {
            closeDue_ = true;
            return 0;
        }
        break;
    case WM_SYSCOLORCHANGE:
        TakeDesktopSettings();
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_SETTINGCHANGE:
        if (lParam != 0 && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl")
            TakeDesktopSettings();
        break;
    case WM_NCDESTROY: {
        // Closed by the user: the window is gone, and with the main form's the event loop ends.
        const bool mainForm = IsMainForm(*this);
        Destroyed();
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (mainForm)
            PostQuitMessage(0);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Form::HandleControlMessage(HWND control, bool isButton, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS: {
        lastFocus_ = control;
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        // A field reached from the keyboard or by the window's activation shows its whole text
        // selected, ready to be typed over; a click places the caret where it lands.
        if (!isButton && !clicking_)
            SendMessageW(control, EM_SETSEL, 0, -1);
        return result;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        const bool outer = std::exchange(clicking_, true);
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        clicking_ = outer;
        return result;
    }
    case WM_GETDLGCODE:
        // The button takes Enter and the arrow keys itself, where the dialog manager would send
        // Enter to the window's default button (there is none) and move the arrows through the
        // controls of a group, the labels among them.
        if (isButton && lParam != 0) {
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key->message == WM_KEYDOWN && (key->wParam == VK_RETURN || key->wParam == VK_LEFT ||
                                               key->wParam == VK_RIGHT || key->wParam == VK_UP || key->wParam == VK_DOWN))
                return DefSubclassProc(control, message, wParam, lParam) | DLGC_WANTMESSAGE;
        }
        break;
    case WM_KEYDOWN:
        if (!isButton)
            break;
        switch (wParam) {
        case VK_RETURN:
            // Enter presses the focused button, as the space bar does, unless a modifier is held.
            if (!KeyHeld(VK_SHIFT) && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU))
                SendMessageW(control, BM_CLICK, 0, 0);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
            // The next or previous control in the tab order, wrapping around.
            if (HWND next = GetNextDlgTabItem(window_.get(), control, wParam == VK_LEFT || wParam == VK_UP))
                SetFocus(next);
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void Win32Form::SetCaption(std::u16string_view caption)
{
    SetWindowTextW(window_.get(), ToWide(caption).c_str());
}

void Win32Form::SetColor(TColor color)
{
    color_ = color;
    if ((color & 0xFF000000) == 0)
        ownBrush_.reset(CreateSolidBrush(ColorRef(color)));
}

int Win32Form::SetFont(const TFontDeclaration& font)
{
    HWND window = window_.get();
    const WindowDC dc(window);
    // The point size at the screen's density: 8 points are 11 pixels at 96 dots per inch.
    const int height = -MulDiv(font.Size, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72);
    const std::string_view name(font.Name);
    font_.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            std::wstring(name.begin(), name.end()).c_str()));
    if (!font_)
        RaiseLastError("CreateFontW");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

    const SelectedObject selected(dc.Get(), font_.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    SIZE zero{};
    GetTextExtentPoint32W(dc.Get(), L"0", 1, &zero);
    textHeight_ = zero.cy;
    characterHeight_ = metrics.tmHeight;
    return textHeight_;
}

HWND Win32Form::CreateControl(const wchar_t* windowClass, DWORD style, DWORD exStyle, const TControlPlace& place,
                              void* createParameter)
{
    const TRect& bounds = place.Bounds;
    HWND control = CreateWindowExW(exStyle, windowClass, ToWide(place.Text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                   bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top,
                                   window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId_++)),
                                   GetModuleHandleW(nullptr), createParameter);
    if (!control)
        RaiseLastError("CreateWindowExW");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    controls_.push_back(control);
    return control;
}

void Win32Form::Subclass(HWND control, bool isButton)
{
    if (!SetWindowSubclass(control, ControlProc, isButton ? kButtonControl : kEditControl,
                           reinterpret_cast<DWORD_PTR>(this)))
        RaiseLastError("SetWindowSubclass");
}

std::unique_ptr<TControl::TNative> Win32Form::CreateButton(const TControlPlace& place, std::function<void()> onClick)
{
    HWND control = CreateControl(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, place);
    Subclass(control, true);
    if (onClick)
        clicks_.emplace_back(control, std::move(onClick));
    return std::make_unique<Win32Control>(control);
}

std::unique_ptr<TEdit::TNative> Win32Form::CreateEdit(const TControlPlace& place)
{
    HWND control = CreateControl(L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, place);
    // No length limit: Windows' default of 30,000 characters would cut a longer text, and a
    // message about the text would then quote another text than the one the user gave.
    SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    // As high as its characters plus eight borders: 21 pixels at a text height of 13.
    Resize(control, place.Bounds.Right - place.Bounds.Left, characterHeight_ + 8 * GetSystemMetrics(SM_CYBORDER));
    Subclass(control, false);
    return std::make_unique<Win32Edit>(control);
}

std::unique_ptr<TControl::TNative> Win32Form::CreateLabel(const TControlPlace& place)
{
    // Its text as it is (no "&" underlines a letter), on one line, cut rather than wrapped.
    HWND control = CreateControl(L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, place);
    // As large as its text in the form's font.
    const WindowDC dc(control);
    const SelectedObject selected(dc.Get(), font_.get());
    const std::wstring text = ToWide(place.Text);
    SIZE extent{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
    Resize(control, extent.cx, textHeight_);
    return std::make_unique<Win32Control>(control);
}

std::unique_ptr<TPaintBox::TNative> Win32Form::CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox)
{
    auto native = std::make_unique<Win32PaintBox>();
    native->Handle = CreateControl(PaintBoxClass(), 0, 0, place, &paintBox);
    return native;
}

void Win32Form::SetLabelFor(TControl::TNative& label, TControl::TNative& control)
{
    labels_.emplace_back(HandleOf(label), HandleOf(control));
}

void Win32Form::SetTabOrder(std::span<TControl::TNative* const> tabStops)
{
    // The dialog manager moves the focus in the order of the windows, so they are put in the tab
    // order, each field after the label that names it (screen readers take a field's name from
    // the label just before it), and the rest after them.
    std::vector<HWND> order;
    for (const TControl::TNative* stop : tabStops) {
        const HWND handle = HandleOf(*stop);
        for (const auto& [label, named] : labels_) {
            if (named == handle)
                order.push_back(label);
        }
        order.push_back(handle);
    }
    for (HWND control : controls_) {
        if (std::find(order.begin(), order.end(), control) == order.end())
            order.push_back(control);
    }
    HWND previous = HWND_TOP;
    for (HWND handle : order) {
        SetWindowPos(handle, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = handle;
    }
    firstTabStop_ = tabStops.empty() ? nullptr : HandleOf(*tabStops.front());
}

void Win32Form::SetClientSize(int width, int height)
{
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    Resize(window_.get(), frame.right - frame.left, frame.bottom - frame.top);
}

// ---- Controls ----------------------------------------------------------------------------------

std::u16string Win32Edit::Text() const
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Handle, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

void Win32Edit::SetText(std::u16string_view text)
{
    if (!SetWindowTextW(Handle, ToWide(text).c_str()))
        RaiseLastError("SetWindowTextW");
    // The caret before the first character, and the text shown from its start.
    SendMessageW(Handle, EM_SETSEL, 0, 0);
    SendMessageW(Handle, EM_SCROLLCARET, 0, 0);
}
