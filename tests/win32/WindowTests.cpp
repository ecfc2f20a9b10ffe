// What only the main window on Windows has, beside the behaviour every windowing system shares
// (../window/Behaviour.json): its window's styles and its controls' classes, the single-line
// field's arrow keys, the desktop's colours and regional settings as they change, the icon, and
// the program started as Windows starts it.

#include "SysUtils.h"
#include "Unit24.h"
#include "Win32Testing.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Gives each test its own shown, active form with the focus on Button1. The tests type through
// SendInput, whose keys go to whatever has the focus, so a test body may start only once SetUp has
// seen it there.
class MainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm24>();
        form_->Show();
        SetForegroundWindow(Window());
        // A fatal failure here keeps the test body from running, so no keys are sent to some other
        // window; TearDown still runs and destroys the form.
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_->Button1); }))
            << "the first activation focuses the button";
    }
    void TearDown() override
    {
        // The form goes first and the event loop runs after it, so that messages left by its
        // destruction are handled before the next test makes its own form.
        form_.reset();
        PumpFor(20ms);
    }

    HWND Window() const { return Handle(form_.get()); }
    // Finds a control's window by the name the test cases use. A name not in the map makes at()
    // throw, which fails the test instead of passing on a null handle.
    HWND Control(const std::string& name) const
    {
        const std::map<std::string, TControl*> controls{
            {"Button1", form_->Button1}, {"PaintBox1", form_->PaintBox1}, {"Label1", form_->Label1},
            {"Edit1", form_->Edit1},     {"Label2", form_->Label2},       {"Edit2", form_->Edit2},
            {"Label3", form_->Label3},   {"Edit3", form_->Edit3},         {"Edit4", form_->Edit4},
            {"Label4", form_->Label4},   {"Label5", form_->Label5},
        };
        return Handle(controls.at(name));
    }
    std::unique_ptr<TForm24> form_;
};

TEST_F(MainWindow, IsAClassicSizeableWindowInTahoma)
{
    const LONG_PTR style = GetWindowLongPtrW(Window(), GWL_STYLE);
    // The mask has several bits, so the result is compared with the whole mask: a test for nonzero
    // would pass with only one of the styles set.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW); // sizeable, system menu, minimise, maximise
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
    EXPECT_EQ(GetMenu(Window()), nullptr);
    LOGFONTW font{};
    // Were no font set, WM_GETFONT would return null, GetObjectW would fill in nothing and the
    // weight would stay 0, which the next check rejects.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control("Edit1"), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
    // The background is the desktop's button face, as Windows has it.
    EXPECT_EQ(ColorToPixel(clBtnFace), PixelOfRGB(GetRValue(GetSysColor(COLOR_BTNFACE)),
                                                  GetGValue(GetSysColor(COLOR_BTNFACE)),
                                                  GetBValue(GetSysColor(COLOR_BTNFACE))));
}

// The name is both the key that Control() looks up and the suffix of the test's name, so it must
// be one of that map's names and hold only letters, digits and underscores.
struct ControlClassCase {
    const char* name;
    const wchar_t* windowClass;
    bool tabStop;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// case would be shown as raw bytes.
void PrintTo(const ControlClassCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface rather than TestWithParam, since MainWindow already derives from
// testing::Test and a second such base would be ambiguous.
class MainWindowControls : public MainWindow, public testing::WithParamInterface<ControlClassCase> {};

// Each control is Windows' own control of its kind, in the dialog manager's tab order or not.
TEST_P(MainWindowControls, AreWindowsOwnControls)
{
    HWND control = Control(GetParam().name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), Window());
    EXPECT_EQ(ClassOf(control), GetParam().windowClass);
    EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) != 0, GetParam().tabStop);
}

INSTANTIATE_TEST_SUITE_P(Layout, MainWindowControls, testing::Values(
    ControlClassCase{"PaintBox1", L"MonteCarloPaintBox", false},
    ControlClassCase{"Label1", L"Static", false},
    ControlClassCase{"Label2", L"Static", false},
    ControlClassCase{"Label3", L"Static", false},
    ControlClassCase{"Label4", L"Static", false},
    ControlClassCase{"Label5", L"Static", false},
    ControlClassCase{"Button1", L"Button", true},
    ControlClassCase{"Edit1", L"Edit", true},
    ControlClassCase{"Edit2", L"Edit", true},
    ControlClassCase{"Edit3", L"Edit", true},
    ControlClassCase{"Edit4", L"Edit", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows' single-line field takes Up and Down as Left and Right; neither leaves the field.
TEST_F(MainWindow, UpAndDownInAFieldMoveTheCaretAsLeftAndRight)
{
    // SetUp left the focus on Button1, so two Tabs go by Edit1 to Edit2.
    Press(VK_TAB);
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), Control("Edit2"));
    // End and the arrows are sent as extended keys: without that flag their scan codes are those
    // of the numeric keypad.
    Press(VK_END, {}, true);
    Press(VK_UP, {}, true);
    // End puts the caret behind the last character and Up takes it one back, so 2 means a text of
    // three characters. Equal start and end mean that nothing is selected.
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{2}, DWORD{2}));
    // From 2, Up goes to 1 and Down back to 2. Had either key moved the focus to another control,
    // as arrows can in a dialog, the focus check below would fail.
    Press(VK_UP, {}, true);
    Press(VK_DOWN, {}, true);
    EXPECT_EQ(GetFocus(), Control("Edit2"));
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{2}, DWORD{2}));
}

// SetText shows a text from its start, the caret before its first character.
TEST_F(MainWindow, SetTextShowsTheTextFromItsStart)
{
    form_->Edit3->SetText(std::u16string(200, u'9'));
    EXPECT_EQ(Selection(Control("Edit3")), std::make_pair(DWORD{0}, DWORD{0}));
    // The low word of the answer is the index of the character nearest the point, the high word
    // its line. Index 0 near the left edge shows that the long text is not scrolled.
    EXPECT_EQ(SendMessageW(Control("Edit3"), EM_CHARFROMPOS, 0, MAKELPARAM(5, 5)) & 0xFFFF, 0);
}

// The desktop's colours and regional settings follow it when it changes them.
TEST_F(MainWindow, TakesTheDesktopsColoursWhenTheyChange)
{
    const int element = COLOR_BTNFACE;
    const COLORREF original = GetSysColor(element);
    const COLORREF other = RGB(0x12, 0x34, 0x56);
    // This changes the colour for the whole desktop, not just this process, so from here on the
    // original has to be put back whatever the outcome.
    ASSERT_TRUE(SetSysColors(1, &element, &other));
    // The outcome is kept and checked only after the colour is restored. The three parts differ,
    // so red and blue swapped would show: the COLORREF is 0x00563412, the pixel 0xFF123456.
    const bool taken = PumpUntil([] { return ColorToPixel(clBtnFace) == PixelOfRGB(0x12, 0x34, 0x56); });
    SetSysColors(1, &element, &original);
    EXPECT_TRUE(taken);
    // Besides checking the way back, this wait lets the process take up the original colour before
    // later tests run.
    EXPECT_TRUE(PumpUntil([&] {
        return ColorToPixel(clBtnFace) == PixelOfRGB(GetRValue(original), GetGValue(original), GetBValue(original));
    }));
}

TEST_F(MainWindow, TakesTheDecimalSeparatorWhenTheRegionalSettingsChange)
{
    wchar_t original[8] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, original, 8), 0);
    // Writes the user's own setting, which outlasts the process, hence the copy taken above and
    // the restoring below.
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L";"));
    // Sent rather than posted: the window has handled the message when the call returns, so the
    // separator can be read at once.
    SendMessageW(Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    const char16_t taken = FormatSettings().DecimalSeparator;
    // Space presses the focused Button1, and the text awaited in Edit4 is then written with the
    // new separator.
    Press(VK_SPACE);
    PumpUntil([&] { return !form_->Edit4->Text().empty(); });
    const std::u16string estimate = form_->Edit4->Text();
    // Restored before the expectations, from values already copied, so that a failed check cannot
    // leave the setting changed.
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, original);
    SendMessageW(Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));

    EXPECT_EQ(taken, u';');
    if (estimate.size() > 1) { // 4 and 0 are written without a separator
        EXPECT_NE(estimate.find(u';'), std::u16string::npos) << Utf16ToUtf8(estimate);
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, static_cast<char16_t>(original[0]));
}

// The separator the user's locale gives at start: MONTECARLO_EXPECTED_SEPARATOR names it for the
// locale the test runs under (a comma under LANG=uk_UA.UTF-8, a point under C.UTF-8).
TEST(RegionalSettings, GiveTheDecimalSeparatorAtStart)
{
    const char* expected = std::getenv("MONTECARLO_EXPECTED_SEPARATOR");
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(expected, nullptr) << "the test names the separator its locale has";
    EXPECT_EQ(FormatSettings().DecimalSeparator, static_cast<char16_t>(expected[0]));
}

// Collects the pictures of the icon group by size and checks their formats, then draws the
// window's two icons and the matching pictures the same way and compares them pixel by pixel.
TEST(MainIcon, HoldsEverySizeWindowsAsksForAndTheWindowShowsThe32And16PixelOnes)
{
    // The icon group as the resource compiler wrote it: a header and one entry a picture, 256
    // pixels written as 0.
#pragma pack(push, 2)
    struct IconDirectoryEntry {
        BYTE Width;
        BYTE Height;
        BYTE Colors;
        BYTE Reserved;
        WORD Planes;
        WORD BitCount;
        DWORD Bytes;
        // The resource id of the picture itself, an RT_ICON. Packed to 2 bytes an entry takes 14
        // bytes; default alignment would pad it to 16, and the entries after the first would be
        // misread.
        WORD Id;
    };
    struct IconDirectory {
        WORD Reserved;
        WORD Type;
        WORD Count;
        // Stands for Count entries, which follow one another in the resource. Packing puts the
        // first at offset 6, right behind the three words.
        IconDirectoryEntry Entries[1];
    };
#pragma pack(pop)
    // A null module means the running executable, so these are the resources linked into the test
    // program itself.
    HRSRC resource = FindResourceW(nullptr, L"MAINICON", RT_GROUP_ICON);
    ASSERT_NE(resource, nullptr);
    // A locked resource stays in memory as long as its module is loaded: nothing is freed here,
    // and the pointers kept in the map stay valid throughout the test.
    const auto* group = static_cast<const IconDirectory*>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(group, nullptr);
    // Each picture by its size: its bytes as the resource holds them.
    std::map<int, std::pair<const BYTE*, DWORD>> pictures;
    for (WORD i = 0; i < group->Count; ++i) {
        const IconDirectoryEntry& entry = group->Entries[i];
        // The width is a single byte, which cannot hold 256: 0 becomes 256, while 48 stays 48.
        const int size = entry.Width ? entry.Width : 256;
        EXPECT_EQ(entry.Height, entry.Width);
        EXPECT_EQ(entry.BitCount, 32) << size << " pixels";
        HRSRC picture = FindResourceW(nullptr, MAKEINTRESOURCEW(entry.Id), RT_ICON);
        ASSERT_NE(picture, nullptr) << size << " pixels";
        pictures[size] = {static_cast<const BYTE*>(LockResource(LoadResource(nullptr, picture))),
                          SizeofResource(nullptr, picture)};
    }
    std::vector<int> sizes;
    for (const auto& [size, bytes] : pictures)
        sizes.push_back(size);
    // The map is ordered by size, so this comparison does not depend on the order of the entries
    // in the group.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    // Uncompressed (a bitmap's 40-byte header first), but for 256 pixels, which is a PNG.
    for (const auto& [size, bytes] : pictures) {
        // Eight bytes are what the signature comparison below reads.
        ASSERT_GE(bytes.second, 8u) << size << " pixels";
        constexpr BYTE kPngSignature[]{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const bool png = std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.first);
        EXPECT_EQ(png, size == 256) << size << " pixels";
        if (!png) {
            EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.first)->biSize, 40u) << size << " pixels";
        }
    }

    // An icon drawn at its size, over black.
    const WindowDC screen(nullptr);
    const MemoryDC memory(screen.Get());
    const auto drawn = [&](HICON icon, int size) {
        BITMAPINFO info{};
        // The negative height puts the top row first. Rows of 32-bit pixels need no padding, so
        // the picture is size * size pixels in one run.
        info.bmiHeader = {sizeof info.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        // Declared after the bitmap and so destroyed before it: a bitmap still selected into a
        // device context cannot be deleted.
        const SelectedObject selected(memory.Get(), bitmap.get());
        DrawIconEx(memory.Get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // GDI may batch its drawing; the flush makes sure it is done before the bits are read
        // directly.
        GdiFlush();
        const auto* pixels = static_cast<const TPixel*>(bits);
        // Copies the pixels, as the bits go away with the bitmap when the lambda returns.
        return std::vector<TPixel>(pixels, pixels + size * size);
    };
    // The window shows the pictures for the icons' sizes as they are, none scaled from another,
    // the program's red points among them.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // With other metrics the window would be asked to show other sizes, and the comparisons with
    // the 32 and 16 pixel pictures would mean nothing.
    ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    TForm24 form;
    for (const auto& [which, size] : {std::pair{ICON_BIG, 32}, std::pair{ICON_SMALL, 16}}) {
        // The handle still belongs to the window, so it is not put into a UniqueIcon, unlike the
        // one created below.
        const auto shown = reinterpret_cast<HICON>(SendMessageW(Handle(&form), WM_GETICON, which, 0));
        ASSERT_NE(shown, nullptr) << size << " pixels";
        // Checked first because the operator[] below would insert an empty entry for a missing
        // size.
        ASSERT_TRUE(pictures.contains(size));
        const UniqueIcon picture(CreateIconFromResourceEx(const_cast<BYTE*>(pictures[size].first), pictures[size].second,
                                                          TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(picture, nullptr) << size << " pixels";
        const std::vector<TPixel> pixels = drawn(shown, size);
        EXPECT_EQ(pixels, drawn(picture.get(), size)) << size << " pixels";
        // The alpha byte is forced to opaque on both sides of the comparison, since kRed carries
        // 0xFF there and drawn pixels may not.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](TPixel pixel) { return (pixel | 0xFF000000u) == kRed; }), 0)
            << size << " pixels";
    }
}

// ---- The program started as Windows starts it ---------------------------------------------------

// The program's path as this process sees it: Wine shows the build machine's files on drive Z:.
std::wstring ProgramPath()
{
    std::wstring path = ToWide(Utf8ToUtf16(MONTECARLO_PI_PATH));
    // Only a path from the root is rewritten: /build/pi.exe becomes Z:\build\pi.exe, while one
    // that starts with a drive letter is returned as it is.
    if (!path.empty() && path.front() == L'/') {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        path = L"Z:" + path;
    }
    return path;
}

// Carries the search through EnumWindows' single parameter: Process goes in, Window comes out and
// stays null if nothing matches.
struct FoundWindow {
    DWORD Process;
    HWND Window = nullptr;
};

// Returns the first matching window, or null while there is none yet, so a caller can poll it as
// the program starts.
HWND TopLevelWindowOf(DWORD process)
{
    FoundWindow found{process};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<FoundWindow*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The process may own other top-level windows, so the class is checked too, and a form
            // not yet shown does not count.
            if (owner == wanted.Process && ClassOf(window) == L"MonteCarloForm" && IsWindowVisible(window)) {
                wanted.Window = window;
                // Ends the enumeration at the first match. EnumWindows then returns FALSE as well,
                // which is why its result is not looked at.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Window;
}

// One way of starting the program: the show command passed to it and the state its window is
// expected to end up in.
struct StartCase {
    const char* name;
    std::optional<WORD> showCommand; // none: no request at all
    bool maximised;
    bool minimised;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartedProgram : public testing::TestWithParam<StartCase> {};

// Starts the real program in a process of its own, waits for its window, checks its state and
// size, closes it and waits for the exit status. After the start the checks are non-fatal, so that
// the process is waited for and its handle closed even when one fails.
TEST_P(StartedProgram, ShowsItsWindowAsAskedAndEndsWithStatusZeroWhenClosed)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (GetParam().showCommand) {
        // Without this flag wShowWindow is ignored, which is how the case with no request differs
        // from one asking for SW_SHOWNORMAL.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *GetParam().showCommand;
    }
    PROCESS_INFORMATION process{};
    // Quoted because the path may hold spaces and, with no application name given, the program is
    // taken from this line. CreateProcessW may write into the buffer, so it has to be a modifiable
    // string.
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    HWND window = nullptr;
    // The condition also stores the window it finds, for use after the wait.
    EXPECT_TRUE(PumpUntil([&] { return (window = TopLevelWindowOf(process.dwProcessId)) != nullptr; }, 20s));
    if (window) {
        PumpFor(300ms);
        EXPECT_EQ(IsZoomed(window) != FALSE, GetParam().maximised);
        EXPECT_EQ(IsIconic(window) != FALSE, GetParam().minimised);
        if (GetParam().minimised) {
            EXPECT_NE(GetForegroundWindow(), window) << "minimised without activation";
            // A minimised window has no client area to measure, so it is restored before the size
            // is checked.
            ShowWindow(window, SW_RESTORE);
            EXPECT_TRUE(PumpUntil([&] { return !IsIconic(window); }));
        }
        // The size of a maximised window depends on the screen; the others, the restored one
        // included, must have the form's own client size.
        if (!GetParam().maximised) {
            EXPECT_EQ(ClientSize(window).cx, 527);
            EXPECT_EQ(ClientSize(window).cy, 243);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // If no window was found, nothing asked the program to close, and this wait may run its full
    // 20 seconds.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &status);
    // A program still running is ended so that it does not outlive the test. The status is not
    // read again, so it stays STILL_ACTIVE and the last check fails too.
    if (status == STILL_ACTIVE)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
}

INSTANTIATE_TEST_SUITE_P(ShowRequests, StartedProgram, testing::Values(
    StartCase{"NoRequest", std::nullopt, false, false},
    StartCase{"Normal", SW_SHOWNORMAL, false, false},
    StartCase{"Maximised", SW_SHOWMAXIMIZED, true, false},
    StartCase{"MinimisedWithoutActivation", SW_SHOWMINNOACTIVE, false, true},
    StartCase{"MinimisedGivesTheNormalWindow", SW_SHOWMINIMIZED, false, false},
    StartCase{"HiddenGivesTheNormalWindow", SW_HIDE, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
