#pragma once

// What the behaviour table (Behaviour.json) needs of a windowing system: a driver that shows the
// forms, drives them with that system's own input, as a user's, and reads back what they show.
// Each port's tests define MakeWindowDriver; BehaviourTests.cpp performs the rows with it. Every
// action returns once the windowing system has handled it.

#include "Graphics.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TControl;
class TForm;
class TPaintBox;

enum class TFormKind { Main, Test };

// A new form of the kind, not shown yet, with its controls by their names.
struct TFormUnderTest {
    std::unique_ptr<TForm> Form;
    std::map<std::string, TControl*> Controls;
    TPaintBox* PaintBox = nullptr;
};
TFormUnderTest MakeFormUnderTest(TFormKind kind);

// A key and the modifiers held while it is pressed: "Tab", "Shift+Tab", "KeypadEnter", "7".
struct TKeyChord {
    std::string Key;
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;

    static TKeyChord Parse(const std::string& chord);
};

// What a window shows in its drawing area, in device pixels, row by row.
struct TShownPicture {
    int Width = 0;
    int Height = 0;
    std::vector<TPixel> Pixels;

    TPixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)]; }
    friend bool operator==(const TShownPicture&, const TShownPicture&) = default;
};

struct TShownWindow {
    std::u16string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::string FontFamily;
    int FontPixels = 0;
    bool BackgroundIsButtonFace = false;
    bool Visible = false;
};

// A control's place in its window's client area, and what it says.
struct TShownPlace {
    TRect Bounds;
    std::u16string Text;
    bool TakesFocus = false;
    // A label's: the width of its text in its font, as the windowing system measures it.
    int TextWidth = 0;
};

// An error box as the user saw it. What a driver cannot read is left out.
struct TShownErrorBox {
    bool Shown = false;
    std::u16string Title;
    std::u16string Text;
    bool ErrorIcon = false;
    bool OkButtonOnly = false;
    bool Modal = false; // the windows behind it take no input while it shows
    std::optional<std::u16string> Copied; // what Ctrl+C in the box copies
    std::optional<std::u16string> Spoken; // what a screen reader reads of the message
};

// What the watched fields showed at one paint of the drawing area.
using TFieldTexts = std::map<std::string, std::u16string>;

class TWindowDriver {
public:
    virtual ~TWindowDriver() = default;

    // Shows a new form, activated, with the focus on its first control in the tab order.
    virtual void Open(TFormKind form) = 0;
    virtual void Close() = 0;

    virtual void Press(const TKeyChord& key) = 0;
    virtual void Click(const std::string& control) = 0;
    // Clicks into the field, selects its whole text and types the text over it.
    virtual void TypeInto(const std::string& field, const std::u16string& text) = 0;
    // Clicks into the field, selects its whole text and pastes the text over it from the clipboard.
    virtual void PasteInto(const std::string& field, const std::u16string& text) = 0;
    virtual void Resize(int clientWidth, int clientHeight) = 0;
    // Another window takes the activation, and gives it back.
    virtual void LeaveAndComeBack() = 0;
    virtual void MinimiseAndRestore() = 0;
    // Another window covers the drawing area, then goes.
    virtual void CoverAndUncover() = 0;
    // Clicks the button, types the key into the field at the first paint of the drawing area while
    // the click's handler runs, and returns the watched fields as they were at every such paint,
    // once the handler and the key have been handled.
    virtual std::vector<TFieldTexts> RunWithInputDuring(const std::string& button, char16_t key, const std::string& field,
                                                        const std::vector<std::string>& watched) = 0;
    // Performs the action, which may bring up an error box; reads the box and dismisses it with
    // its OK button, as a user would.
    virtual TShownErrorBox AnswerErrorBox(const std::function<void()>& action) = 0;

    virtual TShownWindow Window() = 0;
    virtual std::u16string Text(const std::string& field) = 0;
    // The name of the control with the focus; empty where none has it.
    virtual std::string Focused() = 0;
    // The field's selection as [start, end); the caret's place twice where nothing is selected.
    virtual std::pair<int, int> Selection(const std::string& field) = 0;
    virtual TShownPlace Place(const std::string& control) = 0;
    // What the drawing area shows, read back on its canvas's grid (ScaledPicture.h).
    virtual TShownPicture Picture() = 0;
    // Whether the drawing area shows its canvas pixel for pixel, scaled by nearest neighbour to the
    // drawing area's size in device pixels (ScaledPicture.h).
    virtual bool ShownIsTheCanvas() = 0;
    virtual std::u16string AccessibleName(const std::string& field) = 0;

    virtual std::u16string ApplicationTitle() = 0;
    virtual char16_t DecimalSeparator() = 0;
    // How far a label's width may lie from the width it was declared with: labels measure their
    // text in the font at hand, which a desktop's font renderer hints its own way.
    virtual int LabelWidthTolerance() const = 0;
};

std::unique_ptr<TWindowDriver> MakeWindowDriver();
