// What only the Win32 port has, beside the behaviour every windowing system shares
// (../window/Behaviour.json): a form scaled to its font as Windows measures it, the guard of its
// window procedures, and the application's title from a Windows path.

#include "ApplicationTitleCases.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestForm.h"
#include "Win32Testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Takes a width and height where RECT holds edges: Rect(100, 150, 75, 25) is {100, 150, 175, 175}.
RECT Rect(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// Gives failure messages the form of the declaration, such as "100,150 75x25".
std::string Describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The height of "0" in Tahoma of that size, at the screen's density.
int TextHeightOf(int fontSize)
{
    const WindowDC dc(nullptr);
    // The negative height asks for the height of the characters; a positive one would be matched
    // against the whole cell, leading included. For 8 points at 96 dots per inch it is -MulDiv(8,
    // 96, 72) = -11.
    const UniqueFont font(CreateFontW(-MulDiv(fontSize, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                                      FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    // Declared after the font and the device context, so it is destroyed before both; a font
    // should not be deleted while it is still selected.
    const SelectedObject selected(dc.Get(), font.get());
    SIZE zero{};
    // The extent's height is that of the font's line, not of the glyph, so the choice of "0" does
    // not affect it.
    GetTextExtentPoint32W(dc.Get(), L"0", 1, &zero);
    return zero.cy;
}

struct ScalingCase {
    const char* name;
    int fontSize;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of dumping its bytes.
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class FormScaling : public testing::TestWithParam<ScalingCase> {};

// Where the text of the form's font is not 13 pixels high, places and sizes are scaled by its
// height ÷ 13; the fields take their height from the font.
TEST_P(FormScaling, ScalesTheLayoutByTheFontsTextHeight)
{
    const int textHeight = TextHeightOf(GetParam().fontSize);
    TTestForm form(GetParam().fontSize);
    const auto scaled = [&](int designPixels) { return MulDiv(designPixels, textHeight, 13); };

    EXPECT_EQ(ClientSize(Handle(&form)).cx, scaled(300));
    EXPECT_EQ(ClientSize(Handle(&form)).cy, scaled(200));
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.Button1)), Rect(scaled(100), scaled(150), scaled(75), scaled(25))))
        << Describe(PlaceOf(Handle(form.Button1)));
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.PaintBox1)), Rect(scaled(10), scaled(60), scaled(100), scaled(80))));
    // The picture keeps the grid it was declared with, and the drawing area shows it scaled.
    EXPECT_EQ(form.PaintBox1->Canvas.Width(), 100);
    EXPECT_EQ(form.PaintBox1->Canvas.Height(), 80);
    const RECT field = PlaceOf(Handle(form.Edit1));
    EXPECT_TRUE(SameRect(field, Rect(scaled(120), scaled(30), scaled(70), field.bottom - field.top)));
    TEXTMETRICW metrics{};
    {
        const WindowDC dc(Handle(form.Edit1));
        const SelectedObject selected(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(Handle(form.Edit1), WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc.Get(), &metrics);
    }
    EXPECT_EQ(field.bottom - field.top, metrics.tmHeight + 8 * GetSystemMetrics(SM_CYBORDER));
    const RECT label = PlaceOf(Handle(form.Label1));
    EXPECT_EQ(label.left, scaled(10));
    EXPECT_EQ(label.top, scaled(33));
    EXPECT_EQ(label.bottom - label.top, textHeight);
}

// The generator puts the case's name into the test's name, so these names must be unique and made
// of ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(Fonts, FormScaling,
                         testing::Values(ScalingCase{"DesignFont8pt", 8}, ScalingCase{"Larger10pt", 10},
                                         ScalingCase{"Smaller6pt", 6}, ScalingCase{"Large14pt", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormScaling, TheLargerFontScalesAtAll)
{
    // The premise of the cases above: other sizes measure otherwise than the design font.
    EXPECT_EQ(TextHeightOf(8), 13);
    // If each size measured 13, scaled(n) would equal n, and a form that ignored its font would
    // pass the cases above.
    EXPECT_GT(TextHeightOf(10), 13);
    EXPECT_LT(TextHeightOf(6), 13);
}

class ShownTestForm : public testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TTestForm>();
        form_->Show();
        SetForegroundWindow(Handle(form_.get()));
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_->Button1); }));
    }
    void TearDown() override
    {
        form_.reset();
        PumpFor(20ms);
    }

    std::unique_ptr<TTestForm> form_;
};

// A failure in the handling of any window message stops at the window procedure's guard, which
// tells the user and goes on; it never unwinds through Windows' frames.
TEST_F(ShownTestForm, AFailingWindowProcedureReportsAndGoesOn)
{
    // The second round shows that the guard still works after it has already caught a failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Starts at a value other than the expected 0, so that the 0 must come from Guarded.
        LRESULT result = -1;
        // The return type is spelled out because the lambda has no return statement and would
        // otherwise be deduced as void.
        const ShownMessageBox box = AnswerMessageBox([&] { result = Guarded([]() -> LRESULT { RaiseInvalidOp(); }); });
        EXPECT_EQ(result, 0);
        ASSERT_TRUE(box.Shown);
        EXPECT_EQ(box.Text, u"Invalid floating point operation.");
        EXPECT_TRUE(box.ErrorIcon);
    }
}

struct LongMessageCase {
    const char* name;
    std::u16string message;
    bool shortened;
};
void PrintTo(const LongMessageCase& c, std::ostream* os) { *os << c.name; }

class LongMessage : public ShownTestForm, public testing::WithParamInterface<LongMessageCase> {};

bool Within(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// A message too long for the screen is shown by its start and its end around "…", wrapped inside
// its long words, so that the box and its button stay on the screen; Ctrl+C copies it whole.
TEST_P(LongMessage, FitsTheScreenAndIsCopiedWhole)
{
    const EConvertError failure(GetParam().message);
    const std::u16string message = ErrorBoxText(failure);
    const ShownMessageBox box = AnswerMessageBox([&] { Application->HandleException(failure); });

    ASSERT_TRUE(box.Shown);
    EXPECT_TRUE(Within(box.Frame, box.Screen)) << box.Frame.right - box.Frame.left << " x " << box.Frame.bottom - box.Frame.top;
    EXPECT_TRUE(Within(box.OkButton, box.Screen));
    // The box may break lines at spaces, where the space goes, and show them as no-break spaces.
    const auto withoutSpaces = [](std::u16string text) {
        std::erase_if(text, [](char16_t c) { return c == u'\n' || c == u' ' || c == u'\u00A0'; });
        return text;
    };
    const std::u16string flat = withoutSpaces(box.Text);
    const std::u16string whole = withoutSpaces(message);
    const std::size_t ellipsis = flat.find(u'\u2026');
    EXPECT_EQ(ellipsis != std::u16string::npos, GetParam().shortened);
    if (ellipsis != std::u16string::npos) {
        EXPECT_TRUE(whole.starts_with(flat.substr(0, ellipsis)));
        EXPECT_TRUE(whole.ends_with(flat.substr(ellipsis + 1)));
        EXPECT_GT(ellipsis, 0u);
        EXPECT_LT(ellipsis, flat.size() - 1);
    } else {
        EXPECT_TRUE(flat == whole);
    }
    const std::u16string rule = u"---------------------------\r\n";
    EXPECT_TRUE(box.Copied == rule + Application->Title() + u"\r\n" + rule + message + u"\r\n" + rule + u"OK   \r\n" + rule)
        << Utf16ToUtf8(box.Copied).substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Messages, LongMessage, testing::Values(
    LongMessageCase{"AWordOfFortyThousandCharacters", u"'" + std::u16string(40000, u'7') + u"' is not a valid integer value", true},
    LongMessageCase{"AMegabyteOfWords", [] {
        std::u16string words;
        while (words.size() < (1u << 20))
            words += u"lorem ipsum dolor sit amet ";
        return words;
    }(), true},
    LongMessageCase{"AWordWiderThanTheBoxWrapped", u"'" + std::u16string(300, u'x') + u"' is not a valid integer value", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows' own paths: backslashes and a drive's colon end a folder too. (The rows every windowing
// system shares are in ../window/ApplicationTitleTests.cpp.)
INSTANTIATE_TEST_SUITE_P(WindowsPaths, ApplicationTitleOfAPath, testing::Values(
    TitleCase{"InAFolder", u"C:\\Program Files\\Monte-Carlo\\montecarlo-pi.exe", u"montecarlo-pi"},
    TitleCase{"DriveRelative", u"D:Project1.exe", u"Project1"},
    TitleCase{"CyrillicFolders", u"C:\\ПРОГРАМИ\\ПРОГРАМА.EXE", u"Програма"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationTitle, IsTheTestsOwnName)
{
    // Depends on the name of the test executable: renaming it changes the title expected here.
    EXPECT_EQ(Application->Title(), u"Win32windowtests"); // Win32WindowTests.exe
}

} // namespace
