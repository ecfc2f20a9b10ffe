// The Win32 half of the class library: a form built from its declaration, scaled to its font, its
// handlers, the guard of its window procedures, the error box and the application's title.

#include "Exceptions.h"
#include "Win32Testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds real windows from one form declaration and reads them back through the Win32 API to check
// layout, scaling, tab order, handlers, the error box and the title. The declaration is made for a
// font size and loaded into the form, whose control pointers the tests then use to reach the
// windows. Tests that send keys or clicks share a fixture that shows the form and waits for the
// focus first. A failure is planted in the form before the click that makes its handler throw. The
// application object must exist before any test runs; main creates it.
class TTestForm : public TForm {
public:
    // Loading happens in the constructor's body, after the pointers below have been set to null,
    // so what it binds is not overwritten.
    explicit TTestForm(const TFormDeclaration<TTestForm>& declaration) { Load(declaration); }

    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TLabel* Label1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;

    // The sender is recorded before the throw, so a run that fails is counted in Senders as well.
    void Button1Click(TObject* Sender)
    {
        Senders.push_back(Sender);
        if (Failure)
            throw EConvertError(*Failure);
    }

    std::vector<TObject*> Senders;
    std::optional<std::u16string> Failure; // what Button1Click fails with, if anything
};

// Declared out of tab order, so that the focus can only follow the tab order.
TFormDeclaration<TTestForm> TestForm(int fontSize)
{
    // Places and sizes are in pixels for text 13 high. The last numbers set the tab order: Button1
    // 0, Edit1 1, Edit2 2, Button2 3. Label1 refers to Edit1 by name, although Edit1 comes later
    // in the list.
    return {
        .Caption = u"Форма",
        .ClientWidth = 300,
        .ClientHeight = 200,
        .Color = clBtnFace,
        .Font = {"Tahoma", fontSize},
        .TextHeight = 13,
        .Controls = {
            {&TTestForm::Edit2, "Edit2", 120, 60, 70, 21, u"два", 2},
            {&TTestForm::Label1, "Label1", 10, 33, 50, 13, u"Перше поле", kNoTabStop, "Edit1"},
            {&TTestForm::Button2, "Button2", 200, 150, 75, 25, u"Ні", 3},
            {&TTestForm::Edit1, "Edit1", 120, 30, 70, 21, u"один", 1},
            {&TTestForm::Button1, "Button1", 100, 150, 75, 25, u"Так", 0, nullptr, &TTestForm::Button1Click},
            {&TTestForm::PaintBox1, "PaintBox1", 10, 60, 100, 80},
        },
    };
}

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

TEST(Form, BuildsItsControlsFromTheDeclaration)
{
    // At 8 points and 96 dots per inch the text is 13 pixels high, so the scale is 13/13 and the
    // declared numbers can be expected unchanged.
    TTestForm form(TestForm(8));
    HWND window = Handle(&form);

    EXPECT_EQ(WindowText(window), u"Форма");
    EXPECT_EQ(ClientSize(window).cx, 300);
    EXPECT_EQ(ClientSize(window).cy, 200);
    LOGFONTW font{};
    // The font is asked of a field rather than of the form, which shows that the form's font has
    // reached its controls.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Handle(form.Edit1), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfHeight, -11); // 8 points at 96 dots per inch

    const std::vector<std::pair<TControl*, const char*>> controls{
        {form.Button1, "Button1"}, {form.Button2, "Button2"}, {form.Edit1, "Edit1"},
        {form.Edit2, "Edit2"},     {form.Label1, "Label1"},   {form.PaintBox1, "PaintBox1"},
    };
    for (const auto& [control, name] : controls) {
        // An assertion that ends the test, because the next lines use the pointer.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->Name(), name);
        EXPECT_EQ(GetParent(Handle(control)), window) << name;
    }
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.Button1)), Rect(100, 150, 75, 25))) << Describe(PlaceOf(Handle(form.Button1)));
    EXPECT_EQ(WindowText(Handle(form.Button1)), u"Так");
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.Edit2)), Rect(120, 60, 70, 21))) << Describe(PlaceOf(Handle(form.Edit2)));
    EXPECT_EQ(form.Edit2->Text(), u"два");
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.PaintBox1)), Rect(10, 60, 100, 80)));
    EXPECT_EQ(form.PaintBox1->Canvas.Width(), 100);
    EXPECT_EQ(form.PaintBox1->Canvas.Height(), 80);
    // A label takes the size of its text, whatever size was declared.
    EXPECT_EQ(WindowText(Handle(form.Label1)), u"Перше поле");
    const RECT label = PlaceOf(Handle(form.Label1));
    EXPECT_EQ(label.left, 10);
    EXPECT_EQ(label.top, 33);
    EXPECT_EQ(label.bottom - label.top, 13);
    EXPECT_GT(label.right - label.left, 50); // the text is wider than declared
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
    TTestForm form(TestForm(GetParam().fontSize));
    // MulDiv rounds to the nearest, and each place and size is scaled on its own, not the far
    // edges. With text 10 high, a top of 150 and a height of 25 give 115 + 19 = 134, while scaling
    // the bottom edge, 175, would give 135.
    const auto scaled = [&](int designPixels) { return MulDiv(designPixels, textHeight, 13); };

    EXPECT_EQ(ClientSize(Handle(&form)).cx, scaled(300));
    EXPECT_EQ(ClientSize(Handle(&form)).cy, scaled(200));
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.Button1)), Rect(scaled(100), scaled(150), scaled(75), scaled(25))))
        << Describe(PlaceOf(Handle(form.Button1)));
    EXPECT_TRUE(SameRect(PlaceOf(Handle(form.PaintBox1)), Rect(scaled(10), scaled(60), scaled(100), scaled(80))));
    EXPECT_EQ(form.PaintBox1->Canvas.Width(), scaled(100));
    const RECT field = PlaceOf(Handle(form.Edit1));
    // The height is the field's own, so this compares just the left, top and width; the height is
    // checked against the font below.
    EXPECT_TRUE(SameRect(field, Rect(scaled(120), scaled(30), scaled(70), field.bottom - field.top)));
    TEXTMETRICW metrics{};
    {
        const WindowDC dc(Handle(form.Edit1));
        // A device context starts with a stock font, so the field's own font must be selected
        // before measuring.
        const SelectedObject selected(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(Handle(form.Edit1), WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc.Get(), &metrics);
    }
    // With the design font and borders one pixel wide this is 13 + 8 = 21, the height declared for
    // the fields.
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
        form_ = std::make_unique<TTestForm>(TestForm(8));
        form_->Show();
        SetForegroundWindow(Handle(form_.get()));
        // SendInput delivers to whichever window has the input, so no test may press a key before
        // the focus has arrived at Button1, the first in tab order. If it does not arrive in time,
        // GoogleTest skips the test's body but still runs TearDown.
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_->Button1); }));
    }
    void TearDown() override
    {
        form_.reset();
        // Lets messages left over from the destroyed form be handled before the next test shows
        // its own.
        PumpFor(20ms);
    }

    std::unique_ptr<TTestForm> form_;
};

TEST_F(ShownTestForm, FocusFollowsTheTabOrder)
{
    // SetUp leaves the focus on Button1, so the first Tab leads to Edit1, and the fourth wraps
    // from Button2 back to Button1.
    for (TControl* expected : std::initializer_list<TControl*>{form_->Edit1, form_->Edit2, form_->Button2, form_->Button1}) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Handle(expected)) << expected->Name();
    }
}

TEST_F(ShownTestForm, ClickCallsTheDeclaredHandler)
{
    Click(Handle(form_->Button1));
    // Comparing the whole vector checks both that the sender is the button itself and that one
    // click ran the handler once.
    EXPECT_EQ(form_->Senders, std::vector<TObject*>{form_->Button1});
    Click(Handle(form_->Button2)); // declared without a handler
    EXPECT_EQ(form_->Senders.size(), 1u);
}

struct ErrorTextCase {
    const char* name;
    const char16_t* message;
    const char16_t* shown;
};
void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second such base.
class ErrorBox : public ShownTestForm, public testing::WithParamInterface<ErrorTextCase> {};

TEST_P(ErrorBox, ShowsTheMessageTitledWithTheApplication)
{
    form_->Failure = GetParam().message;
    // The handler throws while Click runs the event loop, and the box then holds this thread in
    // its own modal loop. That is why another thread has to read and answer it, and why Click
    // returns only afterwards.
    const ShownMessageBox box = AnswerMessageBox([&] { Click(Handle(form_->Button1)); });

    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Text, GetParam().shown);
    EXPECT_EQ(box.Title, Application->Title());
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    EXPECT_EQ(box.Owner, Handle(form_.get()));
    EXPECT_TRUE(box.OwnerDisabled);

    // The focus goes back where it was, and the event loop goes on: the handler runs again.
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_->Button1); }));
    // The counterpart of OwnerDisabled, which was read while the box was still open.
    EXPECT_TRUE(IsWindowEnabled(Handle(form_.get())));
    form_->Failure.reset();
    // Space presses the focused button, so it reaches Button1 only if the focus really came back.
    // With Failure cleared no box appears, and the failed run plus this one make two senders.
    const ShownMessageBox none = AnswerMessageBox([&] { Press(VK_SPACE); });
    EXPECT_FALSE(none.Shown);
    EXPECT_EQ(form_->Senders.size(), 2u);
}

// All rows fit one rule: a point is added when the last character's code is above that of the
// point, 0x2E. Hence "/" (0x2F) gets one and "-" (0x2D) does not, nor do "!", ")" and the quote,
// which lie lower still.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorBox, testing::Values(
    ErrorTextCase{"EndsInALetter", u"'abc' is not a valid integer value", u"'abc' is not a valid integer value."},
    ErrorTextCase{"EndsInACyrillicLetter", u"Помилка", u"Помилка."},
    ErrorTextCase{"EndsInADigit", u"code 7", u"code 7."},
    ErrorTextCase{"EndsInASlashJustAfterThePoint", u"a/", u"a/."},
    ErrorTextCase{"EndsInAPoint", u"Done.", u"Done."},
    ErrorTextCase{"EndsInAHyphenJustBeforeThePoint", u"a-", u"a-"},
    ErrorTextCase{"EndsInAnExclamationMark", u"Stop!", u"Stop!"},
    ErrorTextCase{"EndsInAParenthesis", u"(x)", u"(x)"},
    ErrorTextCase{"EndsInAQuote", u"'x'", u"'x'"}),
    [](const auto& info) { return std::string(info.param.name); });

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

struct TitleCase {
    const char* name;
    const char16_t* path;
    const char16_t* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, ComesFromTheExecutableName)
{
    EXPECT_EQ(ApplicationTitleOf(GetParam().path), GetParam().title);
}

// The folder ends at the last backslash, slash or colon, and the name is cut at its first point:
// "C:/a.b/c.d/Calc.tar.gz" gives "Calc.tar.gz", then "Calc". The first character stays as it is
// and the rest goes to lower case. A surrogate pair counts as one character, so the B after it is
// lowered. A name that starts with a point leaves an empty title.
INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitle, testing::Values(
    TitleCase{"PlainName", u"montecarlo-pi", u"montecarlo-pi"},
    TitleCase{"InAFolder", u"C:\\Program Files\\Monte-Carlo\\montecarlo-pi.exe", u"montecarlo-pi"},
    TitleCase{"ForwardSlashes", u"C:/a.b/c.d/Calc.tar.gz", u"Calc"},
    TitleCase{"DriveRelative", u"D:Project1.exe", u"Project1"},
    TitleCase{"AllAfterTheFirstInLowerCase", u"MONTE.EXE", u"Monte"},
    TitleCase{"FirstStaysLowerCase", u"xYZ", u"xyz"},
    TitleCase{"Cyrillic", u"C:\\ПРОГРАМИ\\ПРОГРАМА.EXE", u"Програма"},
    TitleCase{"Accented", u"ÉCOLE.exe", u"École"},
    TitleCase{"FirstCharacterASurrogatePair", u"\U0001D400BC.exe", u"\U0001D400bc"},
    TitleCase{"StartsWithADot", u".hidden", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationTitle, IsTheTestsOwnName)
{
    // Depends on the name of the test executable: renaming it changes the title expected here.
    EXPECT_EQ(Application->Title(), u"Win32windowtests"); // Win32WindowTests.exe
}

} // namespace
