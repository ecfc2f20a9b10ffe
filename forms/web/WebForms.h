#pragma once

// The web port of the class library: the program runs in a worker of its own, as a desktop
// program on its interface thread, and the page it runs for is its windowing system. The port
// tells the page what to build and show (PageMessages.h); the page builds real elements, handles
// the keyboard and the focus among them itself, and sends the program the user's clicks and the
// fields' texts, which wait in the worker's queue while a handler runs (the functions below that
// the worker's script calls).

#include "Forms.h"
#include "Port.h"

#include <string>
#include <vector>

class WebApplication final : public TApplication::TNative {
public:
    explicit WebApplication(std::u16string executablePath);

    std::u16string ExecutablePath() const override { return executablePath_; }
    void Initialize() override {}
    void SetApplicationId(std::u16string_view) override {}
    void Run(TForm::TNative& mainForm) override;
    void ProcessMessages() override;
    // The page's events wait in the worker's queue until the handler is over: none is held back.
    void EventHandled() override {}
    void ShowErrorBox(std::u16string_view title, std::u16string_view message) override;

private:
    std::u16string executablePath_;
};

class WebForm final : public TForm::TNative {
public:
    WebForm();
    ~WebForm() override;

    void SetCaption(std::u16string_view caption) override;
    void SetColor(TColor color) override;
    int SetFont(const TFontDeclaration& font) override;
    std::unique_ptr<TControl::TNative> CreateButton(const TControlPlace& place, std::function<void()> onClick) override;
    std::unique_ptr<TEdit::TNative> CreateEdit(const TControlPlace& place) override;
    std::unique_ptr<TControl::TNative> CreateLabel(const TControlPlace& place) override;
    std::unique_ptr<TPaintBox::TNative> CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox) override;
    void SetLabelFor(TControl::TNative& label, TControl::TNative& control) override;
    void SetTabOrder(std::span<TControl::TNative* const> tabStops) override;
    void SetClientSize(int width, int height) override;
    void Show() override;

    int Id() const { return id_; }

    // The page's events for this form's controls.
    void Clicked(const std::string& control);
    void TextChanged(const std::string& control, std::u16string text);

    static WebForm* WithId(int id);

private:
    void Declare(const char* kind, const TControlPlace& place);

    int id_;
    int textHeight_ = 0;
    std::vector<std::pair<std::string, std::function<void()>>> clicks_;
    std::vector<std::pair<std::string, TEdit::TNative*>> edits_;
    std::vector<TPaintBox::TNative*> paintBoxes_;
};

// What every control's native part holds on the page: its form and its name there.
struct WebElement {
    int Form;
    std::string Name;
};

struct WebControl final : TControl::TNative, WebElement {
    WebControl(int form, std::string name) : WebElement{form, std::move(name)} {}
};

struct WebEdit final : TEdit::TNative, WebElement {
    WebEdit(int form, std::string name, std::u16string text) : WebElement{form, std::move(name)}, Shown(std::move(text)) {}

    std::u16string Text() const override { return Shown; }
    void SetText(std::u16string_view text) override;

    // The field's text as the page last said it was, or as the program last set it.
    std::u16string Shown;
};

class WebPaintBox final : public TPaintBox::TNative, public WebElement {
public:
    WebPaintBox(int form, std::string name, TPaintBox& paintBox);
    ~WebPaintBox() override;

    void ShowNow() override;
    void ShowLater() override;

    // Posts the frames asked for while the last event was handled.
    static void ShowWhatIsDue();

private:
    TPaintBox& paintBox_;
};
