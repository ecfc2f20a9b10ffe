#include "Controls.h"

#include "ExtCtrls.h"
#include "Port.h"
#include "StdCtrls.h"

TControl::TControl(std::string name) : name_(std::move(name)) {}

TControl::~TControl() = default;

std::u16string TEdit::Text() const
{
    return static_cast<const TEdit::TNative&>(Native()).Text();
}

void TEdit::SetText(std::u16string_view text)
{
    static_cast<TEdit::TNative&>(Native()).SetText(text);
}

TPaintBox::TPaintBox(std::string name, int width, int height) : TControl(std::move(name)), Canvas(width, height)
{
    Canvas.OnChange = [this] { CanvasChanged(); };
}

void TPaintBox::Painted()
{
    showDue_ = false;
}

void TPaintBox::CanvasChanged()
{
    // Called for every change, thousands of times a second in a long run, so the common case is
    // one clock reading. Painting at once is what shows a long run's points while it holds the
    // event loop; a change within a frame of the last one shown waits for the next, or for the
    // event loop to run again.
    auto& native = static_cast<TPaintBox::TNative&>(Native());
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ >= kFrameInterval) {
        lastShown_ = now;
        showDue_ = false;
        native.ShowNow();
    } else if (!showDue_) {
        showDue_ = true;
        native.ShowLater();
    }
}
