#pragma once

#include "Controls.h"

#include <string>
#include <string_view>

// A push button. The keyboard drives it as in a classic dialog: Space and Enter press it, and the
// arrow keys move the focus through the window's tab order.
class TButton : public TControl {
public:
    using TControl::TControl;
};

// A single-line field of any length. It selects its whole text when it gets the focus in any way
// but a click, so that a value reached from the keyboard can be typed over at once.
class TEdit : public TControl {
public:
    struct TNative;

    using TControl::TControl;

    std::u16string Text() const;
    // Replaces the text and shows it from its start, with the caret before its first character.
    void SetText(std::u16string_view text);
};

// A line of plain text that takes no focus.
class TLabel : public TControl {
public:
    using TControl::TControl;
};
