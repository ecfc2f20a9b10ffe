// The windows' behaviour that is the same on every windowing system: the rows of Behaviour.json,
// each a test, performed by the driver of the windowing system the tests are built for.

#include "BehaviourTable.h"
#include "SysUtils.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using Json = nlohmann::json;

// Takes modifiers off the front, one per "+", until what is left is the key: "Ctrl+Shift+Tab" sets
// Ctrl, then Shift, and leaves "Tab". The key's own name is not checked here; an unknown modifier
// throws.
TKeyChord TKeyChord::Parse(const std::string& chord)
{
    TKeyChord parsed;
    std::string rest = chord;
    // A rest of one character is a key even when it is "+": "Ctrl++" loses "Ctrl+" and leaves "+".
    // Without the size test that last plus would be read as following an empty modifier, and
    // throw.
    for (std::size_t plus; rest.size() > 1 && (plus = rest.find('+')) != std::string::npos; rest.erase(0, plus + 1)) {
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "Shift")
            parsed.Shift = true;
        else if (modifier == "Ctrl")
            parsed.Ctrl = true;
        else if (modifier == "Alt")
            parsed.Alt = true;
        else
            throw std::invalid_argument("no such modifier: " + chord);
    }
    parsed.Key = rest;
    return parsed;
}

namespace {

// The run's picture: points land in the 201 × 201 square at (50, 0), and the reference circle is
// inscribed in the 200 × 200 square there.
constexpr int kSquareLeft = 50;
constexpr int kSquareTop = 0;
// One more than the 200 of the circle's square, since a point may land on either edge: columns 50
// to 250 and rows 0 to 200 all count as inside.
constexpr int kSquarePixels = 201;
constexpr double kCircleCentreX = 150;
constexpr double kCircleCentreY = 100;
constexpr double kCircleRadius = 100;
// A circle of diameter 200 has some 560 outline pixels; a run of 100 points can hide 100 of them.
constexpr int kMinimumCirclePixels = 400;
constexpr TPixel kRed = PixelOfRGB(255, 0, 0);
constexpr TPixel kBlack = PixelOfRGB(0, 0, 0);

// Every pixel that is not background adds to exactly one of the four counts, so their sum is zero
// only for a blank picture. RedWithinSquare starts true and one red pixel outside clears it for
// good; a picture without red keeps it.
struct PictureContents {
    int RedPixels = 0;
    bool RedWithinSquare = true;
    int CirclePixels = 0; // black pixels on the circle's outline
    int StrayBlackPixels = 0;
    int OtherPixels = 0; // neither red, black nor the background
};

PictureContents Examine(const TShownPicture& picture)
{
    PictureContents contents;
    const TPixel background = ColorToPixel(clBtnFace);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            // The top byte is forced to full so that only the colour decides the comparisons,
            // whatever a windowing system leaves there when its pixels are read back.
            const TPixel pixel = picture.At(x, y) | 0xFF000000u;
            if (pixel == kRed) {
                ++contents.RedPixels;
                contents.RedWithinSquare = contents.RedWithinSquare && x >= kSquareLeft && x < kSquareLeft + kSquarePixels &&
                                           y >= kSquareTop && y < kSquareTop + kSquarePixels;
            } else if (pixel == kBlack) {
                // Distances are taken from the pixel's centre, hence the halves. Pixel (250, 100)
                // lies about 100.5 from the circle's centre, within 1.5 of the radius, and counts
                // as outline; pixel (150, 100) lies about 0.7 from it and is stray.
                const double distance = std::hypot(x + 0.5 - kCircleCentreX, y + 0.5 - kCircleCentreY);
                ++(std::abs(distance - kCircleRadius) < 1.5 ? contents.CirclePixels : contents.StrayBlackPixels);
            } else if (pixel != background) {
                ++contents.OtherPixels;
            }
        }
    }
    return contents;
}

std::u16string Text(const Json& value)
{
    return Utf8ToUtf16(value.get<std::string>());
}

// Repeats the text past the length and cuts the excess: "ab" to a length of 5 grows to "ababab"
// and becomes "ababa". The text must not be empty unless the length is 0, or the loop never ends.
// The length counts UTF-16 units.
std::u16string Repeated(std::u16string_view text, std::size_t length)
{
    std::u16string result;
    while (result.size() < length)
        result += text;
    result.resize(length);
    return result;
}

// The estimate 4 × count ÷ 100 as the window writes it, worked out in hundredths: up to two
// decimals, trailing zeros dropped.
std::u16string EstimateOfAHundred(int count, char16_t separator)
{
    // Whole numbers keep rounding out of the expected text. A count of 77 gives 308 and "3.08", 80
    // gives 320 and "3.2", 75 gives 300 and plain "3", with the separator passed in for the point.
    const int hundredths = 4 * count;
    std::u16string text = IntToStr(hundredths / 100);
    if (const int fraction = hundredths % 100; fraction != 0) {
        text += separator;
        text += static_cast<char16_t>(u'0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char16_t>(u'0' + fraction % 10);
    }
    return text;
}

struct Row {
    std::string Name;
    TFormKind Form = TFormKind::Main;
    Json Steps;
};

// GoogleTest finds this by its name and argument type and prints a failing row by it, rather than
// as the raw bytes of the structure.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.Name;
}

// The steps with every string "$name" replaced by its value; in a list, a "$name" whose value is a
// list stands for that list's elements.
Json Substituted(const Json& steps, const std::map<std::string, Json>& values)
{
    // The value a string stands for, or null. The whole string has to be the name: "$side" is
    // replaced, "$side wide" is not.
    const auto valueOf = [&](const Json& element) {
        const auto found = element.is_string() ? values.find(element.get<std::string>()) : values.end();
        return found == values.end() ? nullptr : &found->second;
    };
    // The value goes in as it is and is not searched for further names, so values that refer to
    // each other are not resolved.
    if (const Json* value = valueOf(steps))
        return *value;
    if (steps.is_array()) {
        Json substituted = Json::array();
        // With "$keys" as ["Tab", "7"], the list ["$keys", "Enter"] becomes ["Tab", "7", "Enter"].
        // A list inside the list that is not a name is kept as one element and substituted within.
        for (const Json& element : steps) {
            const Json* value = valueOf(element);
            if (value && value->is_array())
                substituted.insert(substituted.end(), value->begin(), value->end());
            else
                substituted.push_back(Substituted(element, values));
        }
        return substituted;
    }
    Json substituted = steps;
    // Only the members' values are replaced. Their keys stay as written, so a template can't take
    // a step's kind or a field's name from its values.
    if (substituted.is_object())
        for (Json& element : substituted)
            element = Substituted(element, values);
    return substituted;
}

// A row's own steps, or its template's with the row's values and the template's defaults.
Json StepsOf(const Json& row, const Json& templates)
{
    if (!row.contains("template"))
        return row.at("steps");
    const Json& used = templates.at(row.at("template").get<std::string>());
    const Json defaults = used.value("defaults", Json::object());
    std::map<std::string, Json> values;
    // The defaults go first and the row's own values overwrite them under the same name; the other
    // order would make every default win. A row that uses a template must have "with", even if
    // empty, since at() throws otherwise.
    for (const Json* given : {&defaults, &row.at("with")})
        for (const auto& [name, value] : given->items())
            values["$" + name] = value;
    return Substituted(used.at("steps"), values);
}

// Parses the table and expands its templates while the tests are being registered, so a missing
// member throws before any row has run. Any form other than "test" means the main one.
std::vector<Row> Rows()
{
    const Json table = Json::parse(kBehaviourTable);
    std::vector<Row> rows;
    for (const Json& row : table.at("rows"))
        rows.push_back({row.at("name"), row.at("form") == "test" ? TFormKind::Test : TFormKind::Main,
                        StepsOf(row, table.at("templates"))});
    return rows;
}

// "a side of 0 fails" as "ASideOf0Fails".
std::string TestName(const std::string& name)
{
    // GoogleTest allows no spaces or punctuation in a test's name and no two equal names in a
    // suite. Rows therefore have to differ in more than punctuation or the capitals that start
    // their words.
    std::string camel;
    bool wordStart = true;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            camel += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return camel;
}

// Each row gets a new fixture, and with it a new driver and form, so nothing remembered or pasted
// reaches another row. Within a row the order matters: a step that compares with a remembered or
// pasted text needs the step that stored it to come first.
class WindowBehaviour : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        driver_ = MakeWindowDriver();
        driver_->Open(GetParam().Form);
    }
    // Runs after a failed row too, so its window does not stay open in front of the next row's.
    void TearDown() override { driver_->Close(); }

    void Perform(const Json& step);

private:
    void Act(const std::string& kind, const Json& value);
    void ExpectWindow(const Json& expected);
    void ExpectSelection(const std::string& field, const Json& expected);
    void ExpectText(const std::string& field, const Json& matcher, const std::u16string& actual);
    void ExpectPlace(const Json& expected);
    void ExpectPicture(const Json& expected);
    void ExpectEstimate(int points);
    void ExpectErrorBox(const Json& expected);
    void RunWithInputDuring(const Json& run);

    std::unique_ptr<TWindowDriver> driver_;
    // By field name. "picture" can't serve as a field here, since the remember step takes that
    // word for the drawing area.
    std::map<std::string, std::u16string> rememberedTexts_;
    std::optional<TShownPicture> rememberedPicture_;
    // The full text sent to each field, kept for the steps that check the field or an error
    // message quoting it.
    std::map<std::string, std::u16string> pasted_;
};

// Checks are made here and in the Expect methods; a kind not known here goes on to Act as the
// user's input. The error box steps call back into this method for the step under "when", so any
// kind of step can be the one that brings up a box.
void WindowBehaviour::Perform(const Json& step)
{
    // Adds the step's JSON to every failure below it. For a step under "when" the enclosing step
    // is reported as well.
    SCOPED_TRACE(step.dump());
    // A step is an object of one member: its key names the step, its value says what to do.
    const auto member = step.begin();
    const std::string& kind = member.key();
    const Json& value = member.value();
    if (kind == "window") {
        ExpectWindow(value);
    } else if (kind == "text") {
        for (const auto& [field, matcher] : value.items())
            ExpectText(field, matcher, driver_->Text(field));
    } else if (kind == "focus") {
        EXPECT_EQ(driver_->Focused(), value.get<std::string>());
    } else if (kind == "selection") {
        for (const auto& [field, selection] : value.items())
            ExpectSelection(field, selection);
    } else if (kind == "caret") {
        for (const auto& [field, caret] : value.items()) {
            // Both ends have to be at the caret's place, so the check also fails when text is
            // selected.
            EXPECT_EQ(driver_->Selection(field), std::make_pair(caret.get<int>(), caret.get<int>())) << field;
        }
    } else if (kind == "place") {
        ExpectPlace(value);
    } else if (kind == "leftOf") {
        for (const Json& control : value.at("controls")) {
            // Strictly less: a control whose right edge equals the other's left edge fails.
            EXPECT_LT(driver_->Place(control).Bounds.Right, driver_->Place(value.at("of")).Bounds.Left) << control;
        }
    } else if (kind == "picture") {
        ExpectPicture(value);
    } else if (kind == "estimateOf") {
        ExpectEstimate(value.get<int>());
    } else if (kind == "namedBy") {
        for (const auto& [field, name] : value.items()) {
            EXPECT_EQ(driver_->AccessibleName(field), Text(name)) << field;
        }
    } else if (kind == "errorBox") {
        ExpectErrorBox(value);
    } else if (kind == "noErrorBox") {
        // The step runs inside AnswerErrorBox even though no box is expected, so that one which
        // does appear is dismissed and reported instead of holding up the row.
        EXPECT_FALSE(driver_->AnswerErrorBox([&] { Perform(value.at("when")); }).Shown);
    } else if (kind == "runWithInputDuring") {
        RunWithInputDuring(value);
    } else {
        Act(kind, value);
    }
}

void WindowBehaviour::ExpectSelection(const std::string& field, const Json& expected)
{
    const auto [start, end] = driver_->Selection(field);
    if (expected == "none") {
        EXPECT_EQ(start, end) << field << " has text selected";
    } else {
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(expected[0].get<int>(), expected[1].get<int>())) << field;
    }
}

// Performs one step of input through the driver, which returns once the windowing system has
// handled it, so the next step may check the result without waiting.
void WindowBehaviour::Act(const std::string& kind, const Json& value)
{
    if (kind == "press") {
        driver_->Press(TKeyChord::Parse(value));
    } else if (kind == "click") {
        driver_->Click(value);
    } else if (kind == "type") {
        driver_->TypeInto(value.at("into"), Text(value.at("text")));
    } else if (kind == "paste") {
        const std::string field = value.at("into");
        // Kept before pasting, as the full text is what later steps compare with, whatever the
        // field makes of it.
        pasted_[field] = Repeated(Text(value.at("repeat")), value.at("length"));
        driver_->PasteInto(field, pasted_[field]);
    } else if (kind == "resize") {
        driver_->Resize(value[0], value[1]);
    } else if (kind == "leaveAndComeBack") {
        driver_->LeaveAndComeBack();
    } else if (kind == "minimiseAndRestore") {
        driver_->MinimiseAndRestore();
    } else if (kind == "coverAndUncover") {
        driver_->CoverAndUncover();
    } else if (kind == "remember") {
        for (const std::string what : value) {
            if (what == "picture")
                rememberedPicture_ = driver_->Picture();
            else
                rememberedTexts_[what] = driver_->Text(what);
        }
    } else {
        // Leaves only this method; the row itself ends where Holds looks for a fatal failure.
        FAIL() << "no such step: " << kind;
    }
}

// The window is read once and only the members the step names are compared, so a row can check its
// caption without fixing its size or font.
void WindowBehaviour::ExpectWindow(const Json& expected)
{
    const TShownWindow window = driver_->Window();
    if (expected.contains("caption")) {
        EXPECT_EQ(window.Caption, Text(expected.at("caption")));
    }
    if (expected.contains("clientSize")) {
        EXPECT_EQ(window.ClientWidth, expected.at("clientSize")[0].get<int>());
        EXPECT_EQ(window.ClientHeight, expected.at("clientSize")[1].get<int>());
    }
    if (expected.contains("font")) {
        EXPECT_EQ(window.FontFamily, expected.at("font").get<std::string>());
    }
    if (expected.contains("fontPixels")) {
        EXPECT_EQ(window.FontPixels, expected.at("fontPixels").get<int>());
    }
    if (expected.value("background", "") == "buttonFace") {
        EXPECT_TRUE(window.BackgroundIsButtonFace);
    }
    if (expected.contains("visible")) {
        EXPECT_EQ(window.Visible, expected.at("visible").get<bool>());
    }
}

// The first matcher that fits is the only one applied, so a field takes one matcher per step. A
// plain string asks for exactly that text.
void WindowBehaviour::ExpectText(const std::string& field, const Json& matcher, const std::u16string& actual)
{
    // Pasted texts can be very long; a failure prints at most the first 200 bytes.
    const std::string shown = Utf16ToUtf8(actual).substr(0, 200);
    if (matcher.is_string()) {
        EXPECT_EQ(actual, Text(matcher)) << field;
    } else if (matcher.value("notEmpty", false)) {
        EXPECT_FALSE(actual.empty()) << field;
    } else if (matcher.value("remembered", false)) {
        // Throws, and so fails the test, if no earlier step remembered this field.
        EXPECT_EQ(actual, rememberedTexts_.at(field)) << field;
    } else if (matcher.contains("contains")) {
        EXPECT_NE(actual.find(Text(matcher.at("contains"))), std::u16string::npos) << field << ": " << shown;
    } else if (matcher.contains("atLeast")) {
        EXPECT_GE(std::stoll(Utf16ToUtf8(actual)), matcher.at("atLeast").get<long long>()) << field;
    } else if (matcher.value("pasted", false)) {
        // The lengths are compared first, as a readable hint at a cut text. The texts themselves
        // are compared as a plain condition, which keeps both of them out of the failure's output.
        EXPECT_EQ(actual.size(), pasted_.at(field).size()) << field;
        EXPECT_TRUE(actual == pasted_.at(field)) << field;
    } else {
        ADD_FAILURE() << "no such text matcher: " << matcher.dump();
    }
}

void WindowBehaviour::ExpectPlace(const Json& expected)
{
    const std::string control = expected.at("control");
    const TShownPlace place = driver_->Place(control);
    // The bounds are left, top, width and height, while the driver reports edges, so the sizes are
    // worked out by subtraction.
    const Json& bounds = expected.at("bounds");
    EXPECT_EQ(place.Bounds.Left, bounds[0].get<int>()) << control;
    EXPECT_EQ(place.Bounds.Top, bounds[1].get<int>()) << control;
    EXPECT_EQ(place.Bounds.Bottom - place.Bounds.Top, bounds[3].get<int>()) << control;
    const int width = place.Bounds.Right - place.Bounds.Left;
    const bool label = expected.value("label", false);
    // A null width is left unchecked. Only a label gets the driver's tolerance; for any other
    // control it is 0 and the width must match exactly.
    if (!bounds[2].is_null()) {
        const int tolerance = label ? driver_->LabelWidthTolerance() : 0;
        EXPECT_LE(std::abs(width - bounds[2].get<int>()), tolerance) << control << " is " << width << " wide";
    }
    if (label) {
        // As wide as its text, whatever width it was declared with, and never focused.
        EXPECT_EQ(width, place.TextWidth) << control;
        EXPECT_FALSE(place.TakesFocus) << control;
    }
    if (expected.contains("text")) {
        EXPECT_EQ(place.Text, Text(expected.at("text"))) << control;
    }
}

void WindowBehaviour::ExpectPicture(const Json& expected)
{
    const TShownPicture picture = driver_->Picture();
    const PictureContents contents = Examine(picture);
    // Blank means that nothing but the background colour shows, and no other member applies.
    if (expected == "blank") {
        EXPECT_EQ(contents.RedPixels + contents.CirclePixels + contents.StrayBlackPixels + contents.OtherPixels, 0);
        return;
    }
    if (expected.contains("red")) {
        const Json& red = expected.at("red");
        // A list gives the least and the most red pixels allowed, both included; a single number
        // has to match exactly. A range suits runs whose points may fall on the same pixel.
        if (red.is_array()) {
            EXPECT_GE(contents.RedPixels, red[0].get<int>());
            EXPECT_LE(contents.RedPixels, red[1].get<int>());
        } else {
            EXPECT_EQ(contents.RedPixels, red.get<int>());
        }
    }
    if (expected.value("redWithinSquare", false)) {
        EXPECT_TRUE(contents.RedWithinSquare);
    }
    if (expected.contains("circle")) {
        if (expected.at("circle").get<bool>()) {
            EXPECT_GE(contents.CirclePixels, kMinimumCirclePixels);
        } else {
            EXPECT_EQ(contents.CirclePixels, 0);
        }
    }
    if (expected.contains("strayBlack")) {
        EXPECT_EQ(contents.StrayBlackPixels, expected.at("strayBlack").get<int>());
    }
    if (expected.contains("other")) {
        EXPECT_EQ(contents.OtherPixels, expected.at("other").get<int>());
    }
    if (expected.contains("sameAs")) {
        // Stops before the optional is dereferenced when no earlier step remembered a picture.
        ASSERT_TRUE(rememberedPicture_);
        EXPECT_TRUE(picture == *rememberedPicture_);
    }
    if (expected.contains("differentFrom")) {
        ASSERT_TRUE(rememberedPicture_);
        EXPECT_FALSE(picture == *rememberedPicture_);
    }
    if (expected.value("shownIsTheCanvas", false)) {
        EXPECT_TRUE(driver_->ShownIsTheCanvas());
    }
}

// Checks that the two result fields agree with each other rather than with a fixed number, so it
// holds for any random draws: with 78 in Edit3, Edit4 has to show 3.12.
void WindowBehaviour::ExpectEstimate(int points)
{
    // Only with 100 points is 4 × count the estimate in whole hundredths, as EstimateOfAHundred
    // takes it to be.
    ASSERT_EQ(points, 100) << "the estimate is worked out for 100 points";
    const std::u16string count = driver_->Text("Edit3");
    // An empty text would make the conversion to a number below throw instead of failing with a
    // clear message.
    ASSERT_FALSE(count.empty());
    const int inside = std::stoi(Utf16ToUtf8(count));
    EXPECT_GE(inside, 0);
    EXPECT_LE(inside, points);
    EXPECT_EQ(driver_->Text("Edit4"), EstimateOfAHundred(inside, driver_->DecimalSeparator()));
}

// A message too long for the screen is shown by its start and its end around "…", both whole lines
// or parts of lines of it; any other message exactly.
void ExpectShownMessage(const std::u16string& shown, const std::u16string& message)
{
    const std::size_t ellipsis = shown.find(u'\u2026');
    if (ellipsis == std::u16string::npos) {
        // As with pasted texts, sizes come first and the texts are compared as a condition, so a
        // long message is not printed whole.
        EXPECT_EQ(shown.size(), message.size());
        EXPECT_TRUE(shown == message) << Utf16ToUtf8(shown).substr(0, 200);
        return;
    }
    // Line breaks are dropped from all three texts, since the shown parts may be broken into lines
    // where the message is not.
    const auto flat = [](std::u16string text) {
        std::erase(text, u'\n');
        return text;
    };
    const std::u16string whole = flat(message);
    const std::u16string start = flat(shown.substr(0, ellipsis));
    const std::u16string end = flat(shown.substr(ellipsis + 1));
    EXPECT_FALSE(start.empty());
    EXPECT_FALSE(end.empty());
    // The last condition demands that something was really left out and that the two parts don't
    // overlap: for "1234567890", "123…890" passes with 6 of 10, while "12345…67890" fails.
    EXPECT_TRUE(whole.starts_with(start) && whole.ends_with(end) && start.size() + end.size() < whole.size())
        << Utf16ToUtf8(shown).substr(0, 200);
}

void WindowBehaviour::ExpectErrorBox(const Json& expected)
{
    std::u16string message;
    // The quoted text is looked up before the step under "when" runs, so the paste has to be an
    // earlier step of the row.
    if (expected.contains("quoting"))
        message = u'\'' + pasted_.at(expected.at("quoting")) + u"' is not a valid integer value.";
    else
        message = Text(expected.at("text"));
    const TShownErrorBox box = driver_->AnswerErrorBox([&] { Perform(expected.at("when")); });

    // Without a box the remaining fields hold only their defaults, so the checks below would add
    // nothing but noise.
    ASSERT_TRUE(box.Shown);
    ExpectShownMessage(box.Text, message);
    EXPECT_EQ(box.Title, driver_->ApplicationTitle());
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_TRUE(box.OkButtonOnly);
    EXPECT_TRUE(box.Modal);
    if (expected.value("whole", false)) {
        // Where the box itself shows only part of a long message, it is whole where it is copied
        // or read out.
        if (box.Copied) {
            // The copy may hold more than the message, so it is searched for it; the spoken text
            // must equal it. A driver that can't read one of them leaves it empty and that check
            // is skipped.
            EXPECT_NE(box.Copied->find(message), std::u16string::npos);
        }
        if (box.Spoken) {
            EXPECT_TRUE(*box.Spoken == message);
        }
    }
}

void WindowBehaviour::RunWithInputDuring(const Json& run)
{
    std::vector<std::string> watched;
    // The fields to watch are the ones that have a matcher, so every paint brings back a text for
    // each of them.
    for (const auto& [field, matcher] : run.at("atEveryPaint").items())
        watched.push_back(field);
    const std::u16string key = Text(run.at("key"));
    // The driver types a single UTF-16 unit, so a character that needs a surrogate pair can't be
    // used as the key.
    ASSERT_EQ(key.size(), 1u);
    const std::vector<TFieldTexts> paints = driver_->RunWithInputDuring("Button1", key[0], run.at("into"), watched);

    // The loop below passes when there are no paints at all; this count is what shows that the
    // window was painted during the run.
    EXPECT_GE(paints.size(), run.at("paintsAtLeast").get<std::size_t>()) << "paints during the run";
    for (const TFieldTexts& paint : paints) {
        for (const auto& [field, matcher] : run.at("atEveryPaint").items())
            ExpectText(field, matcher, paint.at(field));
    }
}

TEST_P(WindowBehaviour, Holds)
{
    for (const Json& step : GetParam().Steps) {
        Perform(step);
        // A fatal assertion returns only from the method it is in. Later steps build on the
        // earlier ones, so the row ends here; after an ordinary failure it goes on.
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowBehaviour, testing::ValuesIn(Rows()),
                         [](const auto& info) { return TestName(info.param.Name); });

} // namespace
