// The main window on Windows as its user meets it: real key presses and clicks (SendInput), what
// the window then shows, read back from the canvas and from the window's device context, the
// error box, and the program started as Windows starts it.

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

// The run's picture, in device pixels of the drawing area: points land in the 201 × 201 square at
// (50, 0), and the reference circle is inscribed in the 200 × 200 square there.
constexpr RECT kPointSquare{50, 0, 251, 201};
constexpr double kCircleCentreX = 150;
constexpr double kCircleCentreY = 100;
constexpr double kCircleRadius = 100;
// A circle of diameter 200 has some 560 outline pixels; a run of 100 points can hide 100 of them.
constexpr int kMinimumCirclePixels = 400;

struct PictureContents {
    int RedPixels = 0;
    RECT RedBounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int CirclePixels = 0; // black pixels on the circle's outline
    int OtherBlackPixels = 0;
    int OtherPixels = 0; // neither red, black nor the background
};

PictureContents Examine(const Picture& picture)
{
    PictureContents contents;
    const TPixel background = ColorToPixel(clBtnFace);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const TPixel pixel = picture.At(x, y);
            if (pixel == kRed) {
                ++contents.RedPixels;
                contents.RedBounds = {std::min<LONG>(contents.RedBounds.left, x), std::min<LONG>(contents.RedBounds.top, y),
                                      std::max<LONG>(contents.RedBounds.right, x + 1),
                                      std::max<LONG>(contents.RedBounds.bottom, y + 1)};
            } else if (pixel == kBlack) {
                const double distance = std::hypot(x + 0.5 - kCircleCentreX, y + 0.5 - kCircleCentreY);
                ++(std::abs(distance - kCircleRadius) < 1.5 ? contents.CirclePixels : contents.OtherBlackPixels);
            } else if (pixel != background) {
                ++contents.OtherPixels;
            }
        }
    }
    return contents;
}

std::u16string Repeated(std::u16string_view text, std::size_t length)
{
    std::u16string result;
    while (result.size() < length)
        result += text;
    result.resize(length);
    return result;
}

class MainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm24>();
        form_->Show();
        SetForegroundWindow(Window());
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_->Button1); }))
            << "the first activation focuses the button";
    }
    void TearDown() override
    {
        form_.reset();
        PumpFor(20ms);
    }

    HWND Window() const { return Handle(form_.get()); }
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
    // The field focused by a click, its text typed over.
    void TypeInto(TEdit* field, const std::u16string& text)
    {
        Click(Handle(field));
        SendMessageW(Handle(field), EM_SETSEL, 0, -1);
        for (char16_t c : text)
            SendMessageW(Handle(field), WM_CHAR, c, 0);
        ASSERT_EQ(field->Text(), text);
    }
    Picture Shown() const
    {
        // Wine brings a repaint to the window's surface with a lag: what the screen shows is
        // waited for, up to a limit.
        Picture shown;
        PumpUntil([&] { return (shown = ShownPicture(Handle(form_->PaintBox1))) == PictureOf(form_->PaintBox1->Canvas); }, 3s);
        return shown;
    }

    std::unique_ptr<TForm24> form_;
};

TEST_F(MainWindow, ShowsTheWindowAsDeclared)
{
    EXPECT_EQ(WindowText(Window()), u"Монте-Карло");
    EXPECT_EQ(ClientSize(Window()).cx, 527);
    EXPECT_EQ(ClientSize(Window()).cy, 243);
    const LONG_PTR style = GetWindowLongPtrW(Window(), GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW); // sizeable, system menu, minimise, maximise
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
    EXPECT_EQ(GetMenu(Window()), nullptr);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control("Edit1"), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
    // The background is the desktop's button face, as Windows has it.
    EXPECT_EQ(ColorToPixel(clBtnFace), PixelOfRGB(GetRValue(GetSysColor(COLOR_BTNFACE)),
                                                  GetGValue(GetSysColor(COLOR_BTNFACE)),
                                                  GetBValue(GetSysColor(COLOR_BTNFACE))));

    EXPECT_EQ(form_->Edit1->Text(), u"5");
    EXPECT_EQ(form_->Edit2->Text(), u"100");
    EXPECT_EQ(form_->Edit3->Text(), u"");
    EXPECT_EQ(form_->Edit4->Text(), u"");
    const PictureContents picture = Examine(Shown());
    EXPECT_EQ(picture.RedPixels + picture.CirclePixels + picture.OtherBlackPixels + picture.OtherPixels, 0);
}

struct PlaceCase {
    const char* name;
    RECT bounds;
    const char16_t* text;
    const wchar_t* windowClass;
    bool tabStop;
    // Labels take the width of their text in the font at hand: FreeType's hinting of Wine's
    // Tahoma at 11 pixels makes some texts up to 5 pixels wider than Windows' Tahoma does.
    int widthTolerance;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MainWindowControls : public MainWindow, public testing::WithParamInterface<PlaceCase> {};

TEST_P(MainWindowControls, ArePlacedAsDeclared)
{
    const PlaceCase& expected = GetParam();
    HWND control = Control(expected.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), Window());
    const RECT place = PlaceOf(control);
    EXPECT_EQ(place.left, expected.bounds.left);
    EXPECT_EQ(place.top, expected.bounds.top);
    EXPECT_EQ(place.bottom - place.top, expected.bounds.bottom - expected.bounds.top);
    EXPECT_LE(std::abs((place.right - place.left) - (expected.bounds.right - expected.bounds.left)),
              expected.widthTolerance)
        << "width " << place.right - place.left;
    EXPECT_EQ(ClassOf(control), expected.windowClass);
    if (std::wstring_view(expected.windowClass) != L"MonteCarloPaintBox") {
        EXPECT_EQ(WindowText(control), expected.text);
    }
    EXPECT_EQ((GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) != 0, expected.tabStop);
    // A label must end before the fields begin.
    if (std::wstring_view(expected.windowClass) == L"Static") {
        const WindowDC dc(control);
        const SelectedObject selected(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        const std::wstring text = ToWide(expected.text);
        SIZE extent{};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
        EXPECT_EQ(place.right - place.left, extent.cx);
    }
    if (std::wstring_view(expected.windowClass) == L"Static" && std::string_view(expected.name) != "Label5") {
        EXPECT_LT(place.right, PlaceOf(Control("Edit1")).left);
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, MainWindowControls, testing::Values(
    PlaceCase{"PaintBox1", {24, 16, 344, 236}, u"", L"MonteCarloPaintBox", false, 0},
    PlaceCase{"Label1", {392, 35, 435, 48}, u"Сторона", L"Static", false, 5},
    PlaceCase{"Label2", {363, 72, 442, 85}, u"Кількість точок", L"Static", false, 5},
    PlaceCase{"Label3", {405, 112, 435, 125}, u"У колі", L"Static", false, 5},
    PlaceCase{"Label4", {400, 155, 442, 168}, u"Число Пі", L"Static", false, 5},
    PlaceCase{"Label5", {360, 136, 391, 149}, u"Label5", L"Static", false, 5},
    PlaceCase{"Button1", {392, 200, 473, 225}, u"Змоделювати", L"Button", true, 0},
    PlaceCase{"Edit1", {448, 32, 505, 53}, u"5", L"Edit", true, 0},
    PlaceCase{"Edit2", {448, 69, 505, 90}, u"100", L"Edit", true, 0},
    PlaceCase{"Edit3", {448, 109, 505, 130}, u"", L"Edit", true, 0},
    PlaceCase{"Edit4", {448, 152, 505, 173}, u"", L"Edit", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Screen readers name a field by the label just before it among the window's controls.
TEST_F(MainWindow, EachFieldFollowsTheLabelThatNamesIt)
{
    const std::pair<const char*, const char16_t*> fields[] = {
        {"Edit1", u"Сторона"}, {"Edit2", u"Кількість точок"}, {"Edit3", u"У колі"}, {"Edit4", u"Число Пі"}};
    for (const auto& [field, name] : fields)
        EXPECT_EQ(WindowText(GetWindow(Control(field), GW_HWNDPREV)), name) << field;
}

TEST_F(MainWindow, KeepsTheControlsInPlaceWhenResized)
{
    const RECT button = PlaceOf(Control("Button1"));
    const RECT field = PlaceOf(Control("Edit4"));
    const RECT paintBox = PlaceOf(Control("PaintBox1"));
    for (const SIZE size : {SIZE{300, 120}, SIZE{900, 600}}) {
        SetWindowPos(Window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        PumpFor(20ms);
        const RECT nowButton = PlaceOf(Control("Button1"));
        const RECT nowField = PlaceOf(Control("Edit4"));
        const RECT nowPaintBox = PlaceOf(Control("PaintBox1"));
        EXPECT_TRUE(EqualRect(&button, &nowButton));
        EXPECT_TRUE(EqualRect(&field, &nowField));
        EXPECT_TRUE(EqualRect(&paintBox, &nowPaintBox));
        EXPECT_EQ(GetWindowLongPtrW(Window(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    }
}

TEST_F(MainWindow, TabCyclesThroughTheButtonAndTheFields)
{
    for (const char* expected : {"Edit1", "Edit2", "Edit3", "Edit4", "Button1"}) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Control(expected)) << "Tab to " << expected;
    }
    for (const char* expected : {"Edit4", "Edit3", "Edit2", "Edit1", "Button1"}) {
        Press(VK_TAB, {VK_SHIFT});
        EXPECT_EQ(GetFocus(), Control(expected)) << "Shift+Tab to " << expected;
    }
    Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(GetFocus(), Control("Button1")) << "Ctrl+Tab does nothing";
    Press(VK_TAB);
    Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(GetFocus(), Control("Edit1"));
    EXPECT_EQ(form_->Edit1->Text(), u"5");
}

struct ArrowCase {
    const char* name;
    WORD key;
    const char* focused;
    std::pair<DWORD, DWORD> selection;
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ArrowOnTheButton : public MainWindow, public testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowOnTheButton, MovesTheFocusInTheTabOrder)
{
    Press(GetParam().key, {}, true);
    EXPECT_EQ(GetFocus(), Control(GetParam().focused));
    EXPECT_EQ(Selection(Control(GetParam().focused)), GetParam().selection);
    EXPECT_EQ(form_->Edit3->Text(), u""); // no run
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowOnTheButton, testing::Values(
    ArrowCase{"RightToTheNext", VK_RIGHT, "Edit1", {0, 1}},
    ArrowCase{"DownToTheNext", VK_DOWN, "Edit1", {0, 1}},
    ArrowCase{"LeftToThePreviousWrapping", VK_LEFT, "Edit4", {0, 0}},
    ArrowCase{"UpToThePreviousWrapping", VK_UP, "Edit4", {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, ArrowKeysInAFieldMoveTheCaret)
{
    Press(VK_TAB);
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), Control("Edit2"));
    Press(VK_END, {}, true);
    Press(VK_LEFT, {}, true);
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{2}, DWORD{2}));
    // Windows' single-line field takes Up and Down as Left and Right; none leaves the field.
    Press(VK_UP, {}, true);
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{1}, DWORD{1}));
    Press(VK_RIGHT, {}, true);
    Press(VK_DOWN, {}, true);
    EXPECT_EQ(GetFocus(), Control("Edit2"));
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{3}, DWORD{3}));
}

struct ButtonKeyCase {
    const char* name;
    WORD key;
    bool extended;
    std::vector<WORD> modifiers;
    bool runs;
};
void PrintTo(const ButtonKeyCase& c, std::ostream* os) { *os << c.name; }

class KeyOnTheButton : public MainWindow, public testing::WithParamInterface<ButtonKeyCase> {};

TEST_P(KeyOnTheButton, PressesItUnlessAModifierIsHeld)
{
    const ButtonKeyCase& key = GetParam();
    std::vector<INPUT> inputs;
    for (WORD modifier : key.modifiers)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key.key, false, key.extended));
    inputs.push_back(KeyInput(key.key, true, key.extended));
    for (auto modifier = key.modifiers.rbegin(); modifier != key.modifiers.rend(); ++modifier)
        inputs.push_back(KeyInput(*modifier, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (key.runs) {
        EXPECT_TRUE(PumpUntil([&] { return !form_->Edit4->Text().empty(); }));
    }
    Settle();

    EXPECT_EQ(!form_->Edit3->Text().empty(), key.runs);
    EXPECT_EQ(!form_->Edit4->Text().empty(), key.runs);
    EXPECT_EQ(Examine(Shown()).RedPixels > 0, key.runs);
    EXPECT_EQ(GetFocus(), Control("Button1"));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnTheButton, testing::Values(
    ButtonKeyCase{"Space", VK_SPACE, false, {}, true},
    ButtonKeyCase{"Enter", VK_RETURN, false, {}, true},
    ButtonKeyCase{"KeypadEnter", VK_RETURN, true, {}, true},
    ButtonKeyCase{"ShiftEnter", VK_RETURN, false, {VK_SHIFT}, false},
    ButtonKeyCase{"CtrlEnter", VK_RETURN, false, {VK_CONTROL}, false},
    ButtonKeyCase{"AltEnter", VK_RETURN, false, {VK_MENU}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NothingCase {
    const char* name;
    int tabs; // from the button to the focused control
    WORD key;
    bool extended;
};
void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }

class KeyThatDoesNothing : public MainWindow, public testing::WithParamInterface<NothingCase> {};

TEST_P(KeyThatDoesNothing, LeavesTheWindowAsItWas)
{
    for (int i = 0; i < GetParam().tabs; ++i)
        Press(VK_TAB);
    HWND focused = GetFocus();

    Press(GetParam().key, {}, GetParam().extended);
    PumpFor(50ms);

    EXPECT_EQ(form_->Edit3->Text(), u"");
    EXPECT_EQ(form_->Edit4->Text(), u"");
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(GetFocus(), focused);
    EXPECT_EQ(Examine(Shown()).CirclePixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyThatDoesNothing, testing::Values(
    NothingCase{"EnterInEdit1", 1, VK_RETURN, false},
    NothingCase{"EnterInEdit2", 2, VK_RETURN, false},
    NothingCase{"KeypadEnterInEdit2", 2, VK_RETURN, true},
    NothingCase{"EnterInEdit4", 4, VK_RETURN, false},
    NothingCase{"EscapeInEdit1", 1, VK_ESCAPE, false},
    NothingCase{"EscapeOnTheButton", 0, VK_ESCAPE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, SelectsTheTextWhenFocusedOtherwiseThanByAClick)
{
    Press(VK_TAB);
    EXPECT_EQ(Selection(Control("Edit1")), std::make_pair(DWORD{0}, DWORD{1}));
    Press(VK_TAB);
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{0}, DWORD{3}));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(Selection(Control("Edit1")), std::make_pair(DWORD{0}, DWORD{1}));

    Click(Control("Edit2"));
    EXPECT_EQ(GetFocus(), Control("Edit2"));
    const auto [start, end] = Selection(Control("Edit2"));
    EXPECT_EQ(start, end) << "a click selects nothing";

    // Another window takes the activation and gives it back: the field is focused again and its
    // whole text selected, though only the caret was there before.
    Press(VK_END, {}, true);
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{3}, DWORD{3}));
    {
        const UniqueWindow other(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1000, 600,
                                                 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        SetForegroundWindow(other.get());
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other.get(); }));
        EXPECT_NE(GetFocus(), Control("Edit2"));
    }
    // The other window closes, and the activation comes back (from the window manager under X).
    SetForegroundWindow(Window());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Window(); }));
    EXPECT_EQ(GetFocus(), Control("Edit2"));
    EXPECT_EQ(Selection(Control("Edit2")), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(MainWindow, RunDrawsInThePointSquare)
{
    Press(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Edit4->Text().empty(); }));

    // One picture pixel on one device pixel: the screen shows the canvas.
    const Picture shown = Shown();
    EXPECT_EQ(shown, PictureOf(form_->PaintBox1->Canvas));
    EXPECT_EQ(shown.Width, 320);
    EXPECT_EQ(shown.Height, 220);

    const PictureContents picture = Examine(shown);
    EXPECT_GT(picture.RedPixels, 0);
    EXPECT_LE(picture.RedPixels, 100);
    EXPECT_GE(picture.RedBounds.left, kPointSquare.left);
    EXPECT_GE(picture.RedBounds.top, kPointSquare.top);
    EXPECT_LE(picture.RedBounds.right, kPointSquare.right);
    EXPECT_LE(picture.RedBounds.bottom, kPointSquare.bottom);
    EXPECT_GE(picture.CirclePixels, kMinimumCirclePixels);
    EXPECT_EQ(picture.OtherBlackPixels, 0);
    EXPECT_EQ(picture.OtherPixels, 0);

    // With 100 points the estimate is four hundredths of the in-circle count, written with the
    // separator of the user's regional settings.
    const int inCircle = std::stoi(Utf16ToUtf8(form_->Edit3->Text()));
    EXPECT_GE(inCircle, 0);
    EXPECT_LE(inCircle, 100);
    EXPECT_EQ(form_->Edit4->Text(), FloatToStr(inCircle * 4 / 100.0, FormatSettings()));
}

TEST_F(MainWindow, PictureSurvivesMinimiseAndRestore)
{
    Press(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Edit4->Text().empty(); }));
    const Picture picture = Shown();
    ASSERT_GT(Examine(picture).RedPixels, 0);

    ShowWindow(Window(), SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(Window()) != FALSE; }));
    // Wine reports the window minimised at once, while the window manager may carry the minimising
    // out later and so undo a restore asked for in between: the restore is asked for again until
    // it holds.
    for (int attempt = 0; attempt < 5 && IsIconic(Window()); ++attempt) {
        ShowWindow(Window(), SW_RESTORE);
        PumpUntil([&] { return !IsIconic(Window()); }, 1s);
    }
    ASSERT_FALSE(IsIconic(Window()));
    // Activated again by a click on the drawing area (a window manager may not activate a window
    // restored by the program itself): the focus goes back to the button.
    Click(Control("PaintBox1"));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Control("Button1"); }));
    EXPECT_EQ(ShownPicture(Control("PaintBox1")), picture);

    // A second run clears the first one's picture before drawing its own.
    Press(VK_SPACE);
    EXPECT_NE(Shown(), picture);
    EXPECT_LE(Examine(Shown()).RedPixels, 100);
}

// Counts the paint box's paints while the run holds the event loop, and what the fields show then.
struct PaintDuringRun {
    std::u16string InCircle;
    std::u16string Estimate;
    std::u16string Side;
};

LRESULT CALLBACK WatchPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message == WM_PAINT) {
        auto& [form, paints, running] = *reinterpret_cast<std::tuple<TForm24*, std::vector<PaintDuringRun>*, bool*>*>(data);
        if (*running) {
            if (paints->empty())
                PostMessageW(Handle(form->Edit1), WM_CHAR, u'7', 0); // input during the run
            paints->push_back({form->Edit3->Text(), form->Edit4->Text(), form->Edit1->Text()});
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(MainWindow, LongRunShowsItsPictureWithoutTakingInput)
{
    Press(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Edit4->Text().empty(); }));
    const std::u16string inCircle = form_->Edit3->Text();
    const std::u16string estimate = form_->Edit4->Text();
    TypeInto(form_->Edit2, u"2147483647"); // the largest count: on every core it still lasts frames
    Press(VK_END, {}, true);

    std::vector<PaintDuringRun> paints;
    bool running = false;
    std::tuple<TForm24*, std::vector<PaintDuringRun>*, bool*> watched{form_.get(), &paints, &running};
    SetWindowSubclass(Control("PaintBox1"), WatchPaints, 1, reinterpret_cast<DWORD_PTR>(&watched));
    running = true;
    SendMessageW(Control("Button1"), BM_CLICK, 0, 0); // returns once the run is over
    running = false;
    RemoveWindowSubclass(Control("PaintBox1"), WatchPaints, 1);

    EXPECT_GE(paints.size(), 2u) << "paints during the run";
    for (const PaintDuringRun& paint : paints) {
        EXPECT_EQ(paint.InCircle, inCircle);
        EXPECT_EQ(paint.Estimate, estimate);
        EXPECT_EQ(paint.Side, u"5");
    }
    EXPECT_GT(std::stoll(Utf16ToUtf8(form_->Edit3->Text())), 1000);
    EXPECT_TRUE(PumpUntil([&] { return form_->Edit1->Text().find(u'7') != std::u16string::npos; }));
}

struct FailureCase {
    const char* name;
    const char16_t* side;
    const char16_t* points;
    const char16_t* message;
    bool circleDrawn;
    bool inCircleZero; // else both results stay as the last run left them
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public MainWindow, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRun, ShowsTheErrorBoxAndTheWindowGoesOn)
{
    const FailureCase& failure = GetParam();
    Click(Control("Button1"));
    ASSERT_TRUE(PumpUntil([&] { return !form_->Edit4->Text().empty(); }));
    const std::u16string inCircle = form_->Edit3->Text();
    const std::u16string estimate = form_->Edit4->Text();
    TypeInto(form_->Edit1, failure.side);
    TypeInto(form_->Edit2, failure.points);

    const ShownMessageBox box = AnswerMessageBox([&] { Click(Control("Button1")); });

    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Text, failure.message);
    EXPECT_EQ(box.Title, Application->Title());
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    EXPECT_EQ(box.Owner, Window());
    EXPECT_TRUE(box.OwnerDisabled);
    EXPECT_EQ(form_->Edit3->Text(), failure.inCircleZero ? u"0" : inCircle);
    EXPECT_EQ(form_->Edit4->Text(), estimate);
    const PictureContents picture = Examine(Shown());
    EXPECT_EQ(picture.RedPixels, 0);
    EXPECT_EQ(picture.CirclePixels > 0, failure.circleDrawn);

    // The focus is back on the button, and the window stays usable: the next press runs normally.
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Control("Button1"); }));
    TypeInto(form_->Edit1, u"5");
    TypeInto(form_->Edit2, u"100");
    Press(VK_TAB, {VK_SHIFT});
    Press(VK_TAB, {VK_SHIFT});
    ASSERT_EQ(GetFocus(), Control("Button1"));
    const ShownMessageBox none = AnswerMessageBox([&] { Press(VK_RETURN); });
    EXPECT_FALSE(none.Shown);
    EXPECT_FALSE(form_->Edit3->Text().empty());
    EXPECT_GT(Examine(Shown()).RedPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FailedRun, testing::Values(
    FailureCase{"SideNotAnInteger", u"4.2", u"100", u"'4.2' is not a valid integer value.", false, false},
    FailureCase{"PointsNotAnInteger", u"5", u"1.5", u"'1.5' is not a valid integer value.", false, false},
    FailureCase{"SideZero", u"0", u"100", u"Invalid floating point operation.", true, false},
    FailureCase{"NoPoints", u"5", u"0", u"Invalid floating point operation.", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PastedCase {
    const char* name;
    std::size_t length;
};
void PrintTo(const PastedCase& c, std::ostream* os) { *os << c.name; }

class PastedText : public MainWindow, public testing::WithParamInterface<PastedCase> {};

// The fields take texts of any length, beyond EDIT's default limit of 30,000 characters.
TEST_P(PastedText, OfAnyLengthReachesTheErrorMessage)
{
    const std::u16string pasted = Repeated(u"0123456789abcdef", GetParam().length);
    {
        ASSERT_TRUE(OpenClipboard(Window()));
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(char16_t));
        auto* text = static_cast<char16_t*>(GlobalLock(memory));
        std::copy(pasted.begin(), pasted.end(), text);
        text[pasted.size()] = u'\0';
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory); // the clipboard owns it now
        CloseClipboard();
    }
    for (TEdit* field : {form_->Edit1, form_->Edit3}) {
        Click(Handle(field));
        SendMessageW(Handle(field), EM_SETSEL, 0, -1);
        Press('V', {VK_CONTROL});
        EXPECT_EQ(field->Text().size(), pasted.size());
        EXPECT_EQ(field->Text(), pasted);
    }

    const ShownMessageBox box = AnswerMessageBox([&] { Click(Control("Button1")); });

    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Text, u'\'' + pasted + u"' is not a valid integer value.");
    EXPECT_EQ(form_->Edit1->Text(), pasted);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PastedText, testing::Values(
    PastedCase{"BeyondTheDefaultLimit30001", 30001}, PastedCase{"Beyond32767", 32768},
    PastedCase{"HundredThousand", 100000}),
    [](const auto& info) { return std::string(info.param.name); });

// SetText shows a text from its start, the caret before its first character.
TEST_F(MainWindow, SetTextShowsTheTextFromItsStart)
{
    form_->Edit3->SetText(Repeated(u"9", 200));
    EXPECT_EQ(Selection(Control("Edit3")), std::make_pair(DWORD{0}, DWORD{0}));
    EXPECT_EQ(SendMessageW(Control("Edit3"), EM_CHARFROMPOS, 0, MAKELPARAM(5, 5)) & 0xFFFF, 0);
}

// The desktop's colours and regional settings follow it when it changes them.
TEST_F(MainWindow, TakesTheDesktopsColoursWhenTheyChange)
{
    const int element = COLOR_BTNFACE;
    const COLORREF original = GetSysColor(element);
    const COLORREF other = RGB(0x12, 0x34, 0x56);
    ASSERT_TRUE(SetSysColors(1, &element, &other));
    const bool taken = PumpUntil([] { return ColorToPixel(clBtnFace) == PixelOfRGB(0x12, 0x34, 0x56); });
    SetSysColors(1, &element, &original);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(PumpUntil([&] {
        return ColorToPixel(clBtnFace) == PixelOfRGB(GetRValue(original), GetGValue(original), GetBValue(original));
    }));
}

TEST_F(MainWindow, TakesTheDecimalSeparatorWhenTheRegionalSettingsChange)
{
    wchar_t original[8] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, original, 8), 0);
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L";"));
    SendMessageW(Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    const char16_t taken = FormatSettings().DecimalSeparator;
    Press(VK_SPACE);
    PumpUntil([&] { return !form_->Edit4->Text().empty(); });
    const std::u16string estimate = form_->Edit4->Text();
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
    ASSERT_NE(expected, nullptr) << "the test names the separator its locale has";
    EXPECT_EQ(FormatSettings().DecimalSeparator, static_cast<char16_t>(expected[0]));
}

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
        WORD Id;
    };
    struct IconDirectory {
        WORD Reserved;
        WORD Type;
        WORD Count;
        IconDirectoryEntry Entries[1];
    };
#pragma pack(pop)
    HRSRC resource = FindResourceW(nullptr, L"MAINICON", RT_GROUP_ICON);
    ASSERT_NE(resource, nullptr);
    const auto* group = static_cast<const IconDirectory*>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(group, nullptr);
    // Each picture by its size: its bytes as the resource holds them.
    std::map<int, std::pair<const BYTE*, DWORD>> pictures;
    for (WORD i = 0; i < group->Count; ++i) {
        const IconDirectoryEntry& entry = group->Entries[i];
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
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    // Uncompressed (a bitmap's 40-byte header first), but for 256 pixels, which is a PNG.
    for (const auto& [size, bytes] : pictures) {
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
        info.bmiHeader = {sizeof info.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const SelectedObject selected(memory.Get(), bitmap.get());
        DrawIconEx(memory.Get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        GdiFlush();
        const auto* pixels = static_cast<const TPixel*>(bits);
        return std::vector<TPixel>(pixels, pixels + size * size);
    };
    // The window shows the pictures for the icons' sizes as they are, none scaled from another,
    // the program's red points among them.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    TForm24 form;
    for (const auto& [which, size] : {std::pair{ICON_BIG, 32}, std::pair{ICON_SMALL, 16}}) {
        const auto shown = reinterpret_cast<HICON>(SendMessageW(Handle(&form), WM_GETICON, which, 0));
        ASSERT_NE(shown, nullptr) << size << " pixels";
        ASSERT_TRUE(pictures.contains(size));
        const UniqueIcon picture(CreateIconFromResourceEx(const_cast<BYTE*>(pictures[size].first), pictures[size].second,
                                                          TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(picture, nullptr) << size << " pixels";
        const std::vector<TPixel> pixels = drawn(shown, size);
        EXPECT_EQ(pixels, drawn(picture.get(), size)) << size << " pixels";
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](TPixel pixel) { return (pixel | 0xFF000000u) == kRed; }), 0)
            << size << " pixels";
    }
}

// ---- The program started as Windows starts it ---------------------------------------------------

// The program's path as this process sees it: Wine shows the build machine's files on drive Z:.
std::wstring ProgramPath()
{
    std::wstring path = ToWide(Utf8ToUtf16(MONTECARLO_PI_PATH));
    if (!path.empty() && path.front() == L'/') {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        path = L"Z:" + path;
    }
    return path;
}

struct FoundWindow {
    DWORD Process;
    HWND Window = nullptr;
};

HWND TopLevelWindowOf(DWORD process)
{
    FoundWindow found{process};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<FoundWindow*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == wanted.Process && ClassOf(window) == L"MonteCarloForm" && IsWindowVisible(window)) {
                wanted.Window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Window;
}

struct StartCase {
    const char* name;
    std::optional<WORD> showCommand; // none: no request at all
    bool maximised;
    bool minimised;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartedProgram : public testing::TestWithParam<StartCase> {};

TEST_P(StartedProgram, ShowsItsWindowAsAskedAndEndsWithStatusZeroWhenClosed)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (GetParam().showCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *GetParam().showCommand;
    }
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    HWND window = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (window = TopLevelWindowOf(process.dwProcessId)) != nullptr; }, 20s));
    if (window) {
        PumpFor(300ms);
        EXPECT_EQ(IsZoomed(window) != FALSE, GetParam().maximised);
        EXPECT_EQ(IsIconic(window) != FALSE, GetParam().minimised);
        if (GetParam().minimised) {
            EXPECT_NE(GetForegroundWindow(), window) << "minimised without activation";
            ShowWindow(window, SW_RESTORE);
            EXPECT_TRUE(PumpUntil([&] { return !IsIconic(window); }));
        }
        if (!GetParam().maximised) {
            EXPECT_EQ(ClientSize(window).cx, 527);
            EXPECT_EQ(ClientSize(window).cy, 243);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &status);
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
