#include "Win32Forms.h"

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

[[noreturn]] void RaiseLastError(const char* call)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), call);
}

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

// The desktop's colours, for the canvases.
void TakeSystemColors()
{
    SetSystemColor(clBtnFace, PixelOf(GetSysColor(COLOR_BTNFACE)));
    SetSystemColor(clWindowText, PixelOf(GetSysColor(COLOR_WINDOWTEXT)));
}

// The decimal separator of the user's regional settings. Windows allows up to three characters;
// the program writes one, the first.
void TakeDecimalSeparator()
{
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, std::size(separator)) > 1)
        FormatSettings().DecimalSeparator = static_cast<char16_t>(separator[0]);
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

TForm::TNative* FormNativeOf(HWND window)
{
    return reinterpret_cast<TForm::TNative*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Gives the focus back to the control that last had it, or, on the window's first activation,
// to the first control in the tab order.
void RestoreFocus(TForm::TNative& form)
{
    HWND target = form.Activated ? form.LastFocus : form.FirstTabStop;
    form.Activated = true;
    if (target && IsWindow(target) && IsChild(form.Window.get(), target))
        SetFocus(target);
}

bool IsMainForm(const TForm::TNative& form)
{
    return Application && Application->MainForm() && &Application->MainForm()->Native() == &form;
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    TForm::TNative* form = FormNativeOf(window);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&]() -> LRESULT {
        switch (message) {
        case WM_COMMAND:
            // A button's click. The dialog manager's own IDOK and IDCANCEL, for Enter in a field
            // and Escape, match no button: the window has no default and no cancel button.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                const auto control = reinterpret_cast<HWND>(lParam);
                for (const auto& [button, handler] : form->Clicks) {
                    if (button == control && LOWORD(wParam) == GetDlgCtrlID(button))
                        Application->Dispatch(handler);
                }
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                RestoreFocus(*form);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The window itself was given the focus (restored from minimised, say): it goes on
            // to the control.
            RestoreFocus(*form);
            return 0;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, form->Brush());
            return 1;
        }
        case WM_CTLCOLORSTATIC: {
            // The labels: the form's colour behind the text in the desktop's text colour.
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, ColorRef(form->Color));
            return reinterpret_cast<LRESULT>(form->Brush());
        }
        case WM_SYSCOLORCHANGE:
            TakeSystemColors();
            InvalidateRect(window, nullptr, TRUE);
            break;
        case WM_SETTINGCHANGE:
            if (lParam != 0 && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"intl")
                TakeDecimalSeparator();
            break;
        case WM_NCDESTROY:
            // Closed by the user: the window is gone, and with the main form's the event loop ends.
            (void)form->Window.release();
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (IsMainForm(*form))
                PostQuitMessage(0);
            break;
        default:
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

// The kinds of control whose behaviour ControlProc adds to Windows' own.
enum ControlKind : UINT_PTR { kButtonControl = 1, kEditControl = 2 };

// The fields' and the button's own keyboard and focus behaviour, on top of Windows' controls.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR kind,
                             DWORD_PTR data) noexcept
{
    auto& form = *reinterpret_cast<TForm::TNative*>(data);
    return Guarded([&]() -> LRESULT {
        const bool isButton = kind == kButtonControl;
        switch (message) {
        case WM_SETFOCUS: {
            form.LastFocus = window;
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            // A field reached from the keyboard or by the window's activation shows its whole
            // text selected, ready to be typed over; a click places the caret where it lands.
            if (!isButton && !form.Clicking)
                SendMessageW(window, EM_SETSEL, 0, -1);
            return result;
        }
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            const bool outer = std::exchange(form.Clicking, true);
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            form.Clicking = outer;
            return result;
        }
        case WM_GETDLGCODE:
            // The button takes Enter and the arrow keys itself, where the dialog manager would
            // send Enter to the window's default button (there is none) and move the arrows
            // through the controls of a group, the labels among them.
            if (isButton && lParam != 0) {
                const auto* key = reinterpret_cast<const MSG*>(lParam);
                if (key->message == WM_KEYDOWN &&
                    (key->wParam == VK_RETURN || key->wParam == VK_LEFT || key->wParam == VK_RIGHT ||
                     key->wParam == VK_UP || key->wParam == VK_DOWN))
                    return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTMESSAGE;
            }
            break;
        case WM_KEYDOWN:
            if (!isButton)
                break;
            switch (wParam) {
            case VK_RETURN:
                // Enter presses the focused button, as the space bar does, unless a modifier is held.
                if (!KeyHeld(VK_SHIFT) && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU))
                    SendMessageW(window, BM_CLICK, 0, 0);
                return 0;
            case VK_RIGHT:
            case VK_DOWN:
            case VK_LEFT:
            case VK_UP:
                // The next or previous control in the tab order, wrapping around.
                if (HWND next = GetNextDlgTabItem(GetParent(window), window, wParam == VK_LEFT || wParam == VK_UP))
                    SetFocus(next);
                return 0;
            default:
                break;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, ControlProc, kind);
            break;
        default:
            break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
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

} // namespace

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

COLORREF ColorRef(TColor color)
{
    const TPixel pixel = ColorToPixel(color);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// ---- The application ---------------------------------------------------------------------------

TApplication::TApplication(int&, char**)
    : native_(std::make_unique<TNative>()), title_(ApplicationTitleOf(FromWide(ModulePath())))
{
    // The command line is the C library's, in the ANSI code page; the title comes from the
    // module's own path in UTF-16 instead, and Windows takes no options from the command line.
    native_->Instance = GetModuleHandleW(nullptr);
    Application = this;
}

TApplication::~TApplication()
{
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize()
{
    // The classic look needs nothing: without a manifest that asks for version 6 of the common
    // controls, Windows draws its controls the classic way.
    TakeSystemColors();
    TakeDecimalSeparator();
    native_->LargeIcon = LoadMainIcon(native_->Instance, SM_CXICON);
    native_->SmallIcon = LoadMainIcon(native_->Instance, SM_CXSMICON);
}

void TApplication::SetApplicationId(std::u16string_view)
{
    // Nothing to do on Windows: the task bar matches a window to the Start-menu shortcut it was
    // started from by the executable's path, and the reverse-DNS id names the Linux desktops'
    // launcher. An explicit AppUserModelID would have to be written into the shortcut as well.
}

void TApplication::Run()
{
    if (TForm* form = MainForm())
        ShowWindow(form->Native().Window.get(), StartupShowCommand());
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Guarded([&] {
            HandleMessage(message);
            return LRESULT{0};
        });
}

void TApplication::ProcessMessages()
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

void TApplication::HandleException(const std::exception& error)
{
    // Over the window the user was working in, which is disabled while the box shows (modal to
    // the application) and gets the activation back afterwards; the focus goes back to the
    // control that had it.
    HWND owner = GetActiveWindow();
    if (!IsFormWindow(owner))
        owner = MainForm() ? MainForm()->Native().Window.get() : nullptr;
    HWND focus = GetFocus();
    const std::wstring text = ToWide(ErrorBoxText(error));
    const std::wstring title = ToWide(title_);
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_APPLMODAL);
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

std::u16string ApplicationTitleOf(std::u16string_view executablePath)
{
    std::u16string_view name = executablePath;
    if (const auto slash = name.find_last_of(u"\\/:"); slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    name = name.substr(0, name.find(u'.'));
    if (name.empty())
        return {};
    // The first character stays as it is, a surrogate pair whole; the rest in lower case, by
    // Windows' own case mapping, the same whatever the user's language.
    const std::size_t first = name.size() > 1 && IS_HIGH_SURROGATE(name[0]) && IS_LOW_SURROGATE(name[1]) ? 2 : 1;
    std::wstring rest = ToWide(name.substr(first));
    if (!rest.empty()) {
        std::wstring lower(rest.size() * 2, L'\0'); // a lower-case form may be longer
        const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, rest.c_str(),
                                         static_cast<int>(rest.size()), lower.data(), static_cast<int>(lower.size()),
                                         nullptr, nullptr, 0);
        if (length == 0)
            RaiseLastError("LCMapStringEx");
        lower.resize(static_cast<std::size_t>(length));
        rest = std::move(lower);
    }
    return std::u16string(name.substr(0, first)) + FromWide(rest);
}

// ---- Forms -------------------------------------------------------------------------------------

int TForm::TNative::Scaled(int designPixels) const
{
    if (TextHeight == DesignTextHeight || DesignTextHeight == 0)
        return designPixels;
    return MulDiv(designPixels, TextHeight, DesignTextHeight); // rounded to the nearest
}

HBRUSH TForm::TNative::Brush() const
{
    if (OwnBrush)
        return OwnBrush.get();
    return GetSysColorBrush(static_cast<int>(Color & 0xFF));
}

TForm::TForm() : native_(std::make_unique<TNative>())
{
    // Placed where Windows places a new window; sized once its layout is loaded.
    HWND window = CreateWindowExW(kFormExStyle, FormClass(), L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), native_.get());
    if (!window)
        RaiseLastError("CreateWindowExW");
    native_->Window.reset(window);
    if (Application) {
        const TApplication::TNative& application = Application->Native();
        if (application.LargeIcon)
            SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.LargeIcon.get()));
        if (application.SmallIcon)
            SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.SmallIcon.get()));
    }
}

TForm::~TForm()
{
    // Destroyed by the program, not closed by the user: the window goes without telling the form,
    // which is going itself (and, being the main form, must not end the event loop on the way).
    if (HWND window = native_->Window.release()) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

void TForm::Show()
{
    ShowWindow(native_->Window.get(), SW_SHOWNORMAL);
}

void TForm::BeginLoad(std::u16string_view caption, TColor color, const TFontDeclaration& font, int designTextHeight)
{
    HWND window = native_->Window.get();
    SetWindowTextW(window, ToWide(caption).c_str());
    native_->Color = color;
    if ((color & 0xFF000000) == 0)
        native_->OwnBrush.reset(CreateSolidBrush(ColorRef(color)));

    const WindowDC dc(window);
    // The point size at the screen's density: 8 points are 11 pixels at 96 dots per inch.
    const int height = -MulDiv(font.Size, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72);
    const std::string_view name(font.Name);
    native_->Font.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, std::wstring(name.begin(), name.end()).c_str()));
    if (!native_->Font)
        RaiseLastError("CreateFontW");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(native_->Font.get()), FALSE);

    const SelectedObject selected(dc.Get(), native_->Font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    SIZE zero{};
    GetTextExtentPoint32W(dc.Get(), L"0", 1, &zero);
    native_->TextHeight = zero.cy;
    native_->CharacterHeight = metrics.tmHeight;
    native_->DesignTextHeight = designTextHeight;
}

namespace {

// A control's window on the form, placed and sized as declared, scaled to the form's font, in
// the form's font.
HWND CreateControl(TForm::TNative& form, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                   const TControlProperties& properties, void* createParameter = nullptr)
{
    const TRect& bounds = properties.Bounds;
    const std::wstring text = ToWide(properties.Text);
    HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                   form.Scaled(bounds.Left), form.Scaled(bounds.Top),
                                   form.Scaled(bounds.Right - bounds.Left), form.Scaled(bounds.Bottom - bounds.Top),
                                   form.Window.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.NextControlId++)),
                                   GetModuleHandleW(nullptr), createParameter);
    if (!control)
        RaiseLastError("CreateWindowExW");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font.get()), FALSE);
    return control;
}

void Resize(HWND control, int width, int height)
{
    SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

template <class Control>
std::unique_ptr<Control> MakeControl(const TControlProperties& properties, HWND handle)
{
    auto native = std::make_unique<TControl::TNative>();
    native->Handle = handle;
    return std::make_unique<Control>(properties.Name, std::move(native));
}

void Subclass(HWND control, ControlKind kind, TForm::TNative& form)
{
    if (!SetWindowSubclass(control, ControlProc, kind, reinterpret_cast<DWORD_PTR>(&form)))
        RaiseLastError("SetWindowSubclass");
}

} // namespace

void TForm::Create(TButton*& button, const TControlProperties& properties)
{
    HWND control = CreateControl(*native_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, properties);
    Subclass(control, kButtonControl, *native_);
    button = Adopt(MakeControl<TButton>(properties, control));
}

void TForm::Create(TEdit*& edit, const TControlProperties& properties)
{
    HWND control =
        CreateControl(*native_, L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, properties);
    // No length limit: Windows' default of 30,000 characters would cut a longer text, and a
    // message about the text would then quote another text than the one the user gave.
    SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    // As high as its characters plus eight borders: 21 pixels at a text height of 13.
    RECT bounds{};
    GetWindowRect(control, &bounds);
    Resize(control, bounds.right - bounds.left, native_->CharacterHeight + 8 * GetSystemMetrics(SM_CYBORDER));
    Subclass(control, kEditControl, *native_);
    edit = Adopt(MakeControl<TEdit>(properties, control));
}

void TForm::Create(TLabel*& label, const TControlProperties& properties)
{
    // Its text as it is (no "&" underlines a letter), on one line, cut rather than wrapped.
    HWND control = CreateControl(*native_, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, properties);
    // As large as its text in the form's font.
    const WindowDC dc(control);
    const SelectedObject selected(dc.Get(), native_->Font.get());
    const std::wstring text = ToWide(properties.Text);
    SIZE extent{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
    Resize(control, extent.cx, native_->TextHeight);
    label = Adopt(MakeControl<TLabel>(properties, control));
}

void TForm::Create(TPaintBox*& paintBox, const TControlProperties& properties)
{
    paintBox = Adopt(MakeControl<TPaintBox>(properties, nullptr));
    paintBox->Native().Handle = CreateControl(*native_, PaintBoxClass(), 0, 0, properties, paintBox);
    WatchCanvas(*paintBox);
}

void TForm::BindClick(TButton& button, std::function<void()> handler)
{
    native_->Clicks.emplace_back(button.Native().Handle, std::move(handler));
}

void TForm::EndLoad(const std::vector<TControlProperties>& controls, int clientWidth, int clientHeight)
{
    const auto handleOf = [&](std::string_view name) -> HWND {
        const auto found = std::find_if(controls_.begin(), controls_.end(),
                                        [&](const std::unique_ptr<TControl>& control) { return control->Name() == name; });
        return found == controls_.end() ? nullptr : (*found)->Native().Handle;
    };
    // The dialog manager moves the focus in the order of the windows, so they are put in the tab
    // order, each field after the label that names it (screen readers take a field's name from
    // the label just before it), and the rest after them.
    std::vector<TControlProperties> tabStops;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(tabStops),
                 [](const TControlProperties& control) { return control.TabOrder != kNoTabStop; });
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TControlProperties& a, const TControlProperties& b) { return a.TabOrder < b.TabOrder; });
    std::vector<HWND> order;
    for (const TControlProperties& stop : tabStops) {
        for (const TControlProperties& control : controls) {
            if (control.FocusControl && std::string_view(control.FocusControl) == stop.Name)
                order.push_back(handleOf(control.Name));
        }
        order.push_back(handleOf(stop.Name));
    }
    for (const TControlProperties& control : controls) {
        if (HWND handle = handleOf(control.Name); std::find(order.begin(), order.end(), handle) == order.end())
            order.push_back(handle);
    }
    HWND previous = HWND_TOP;
    for (HWND handle : order) {
        SetWindowPos(handle, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = handle;
    }
    native_->FirstTabStop = tabStops.empty() ? nullptr : handleOf(tabStops.front().Name);

    RECT frame{0, 0, native_->Scaled(clientWidth), native_->Scaled(clientHeight)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    Resize(native_->Window.get(), frame.right - frame.left, frame.bottom - frame.top);
}

// ---- Controls ----------------------------------------------------------------------------------

TControl::TControl(std::string name, std::unique_ptr<TNative> native)
    : name_(std::move(name)), native_(std::move(native))
{
}

TControl::~TControl() = default;

std::u16string TEdit::Text() const
{
    HWND control = Native().Handle;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

void TEdit::SetText(std::u16string_view text)
{
    HWND control = Native().Handle;
    if (!SetWindowTextW(control, ToWide(text).c_str()))
        RaiseLastError("SetWindowTextW");
    // The caret before the first character, and the text shown from its start.
    SendMessageW(control, EM_SETSEL, 0, 0);
    SendMessageW(control, EM_SCROLLCARET, 0, 0);
}
