#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "StdCtrls.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class TForm;
struct TControlPlace;

// The application object: its title, its forms, the event loop, and the handler that shows the
// user an exception left over from handling an event.
class TApplication : public TObject {
public:
    struct TNative;

    // The command line as main() has it; the windowing system may take options of its own from it.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Sets up what every form of the application shares: the classic look, the desktop's colours,
    // the program's icon, and the windowing system's own texts in the user's language.
    void Initialize();
    // The id the desktop knows the program by, the name of its installed launcher, where the
    // desktop matches windows to launchers by it (Linux desktops; Windows goes by the shortcut
    // the program was started from).
    void SetApplicationId(std::u16string_view id);

    // Creates a form owned by the application; the first one created is the main form.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        static_assert(std::is_base_of_v<TForm, Form>);
        auto form = std::make_unique<Form>();
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    // Shows the main form and handles events until it is closed.
    void Run();
    // Handles the events waiting, and returns.
    void ProcessMessages();

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // The executable's file name cut at its first "." (see ApplicationTitleOf); it titles the
    // error boxes.
    const std::u16string& Title() const { return title_; }

    // Calls an event handler; an exception that leaves it goes to HandleException, and the event
    // loop goes on.
    void Dispatch(const std::function<void()>& handler);
    // Whether an event handler that Dispatch called is running, which holds the event loop.
    bool Handling() const { return handling_ > 0; }
    // Tells the user of the exception in an application-modal box titled with the application's
    // title: its message (see ErrorBoxText), an error icon and an OK button.
    void HandleException(const std::exception& error);

    TNative& Native() const { return *native_; }

private:
    std::unique_ptr<TNative> native_;
    std::u16string title_;
    int handling_ = 0; // event handlers running, one inside another's error box
    // After the native part, so that the forms go first.
    std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, while it exists.
extern TApplication* Application;

// The title the application takes from its executable: the file name without its directory, cut
// at its first ".", every character after the first in lower case.
std::u16string ApplicationTitleOf(std::u16string_view executablePath);

// What the error box says of an exception: its message, with a "." appended when the last
// character sorts after "." (letters and digits do; ".", "!", ")" and quotes do not).
std::u16string ErrorBoxText(const std::exception& error);

// An event handler of a form, named after its control and event.
template <class Form>
using TNotifyEvent = void (Form::*)(TObject* sender);

// The form's member that holds a control. Its type gives the kind of control created for it.
template <class Form>
using TControlField = std::variant<TButton* Form::*, TEdit* Form::*, TLabel* Form::*, TPaintBox* Form::*>;

inline constexpr int kNoTabStop = -1;

// One control of a form: where it is, what it says, where it is in the tab order and which event
// handlers it calls. Places and sizes are those at the form's design font.
template <class Form>
struct TControlDeclaration {
    TControlField<Form> Field;
    const char* Name;
    int Left;
    int Top;
    int Width;
    int Height;
    std::u16string_view Text = {};
    int TabOrder = kNoTabStop;
    const char* FocusControl = nullptr; // for a label: the name of the control it names
    TNotifyEvent<Form> OnClick = nullptr;
};

struct TFontDeclaration {
    const char* Name;
    int Size; // points
};

// A form's window and its controls, which TForm::Load builds.
template <class Form>
struct TFormDeclaration {
    std::u16string_view Caption;
    int ClientWidth;
    int ClientHeight;
    TColor Color;
    TFontDeclaration Font;
    // The text height of the design font, in pixels: with a font whose text is taller or shorter,
    // places and sizes are scaled by its text height ÷ this one.
    int TextHeight;
    std::vector<TControlDeclaration<Form>> Controls;
};

// What a declaration says of one control, whatever the form's class.
struct TControlProperties {
    const char* Name;
    TRect Bounds; // at the design font
    std::u16string_view Text;
    int TabOrder;
    const char* FocusControl;
};

// A window built from a declaration. The form owns its controls.
class TForm : public TObject {
public:
    struct TNative;

    ~TForm() override;

    void Show();

    TNative& Native() const { return *native_; }

protected:
    TForm();

    // Builds the window from its declaration: sets the caption, colour and font, creates every
    // control into its member and binds its handlers, scales the layout to the font, and sizes
    // the window's client area.
    template <class Form>
    void Load(const TFormDeclaration<Form>& declaration);

private:
    template <class Member, class Owner>
    static Member MemberType(Member Owner::*);

    void BeginLoad(std::u16string_view caption, TColor color, const TFontDeclaration& font, int designTextHeight);
    // A click on the button runs onClick, where there is one, through Application->Dispatch.
    void Create(TButton*& button, const TControlProperties& properties, std::function<void()> onClick);
    void Create(TEdit*& edit, const TControlProperties& properties);
    void Create(TLabel*& label, const TControlProperties& properties);
    void Create(TPaintBox*& paintBox, const TControlProperties& properties);
    // Names the fields by their labels, sets the tab order and sizes the client area.
    void EndLoad(const std::vector<TControlProperties>& controls, int clientWidth, int clientHeight);

    // A length of the layout at the form's font: scaled by the font's text height ÷ the design
    // font's, rounded to the nearest pixel.
    int Scaled(int designPixels) const;
    TControlPlace PlaceOf(const TControlProperties& properties) const;
    TControl& ControlNamed(const char* name) const;

    // Gives the control its native part and the form the control.
    template <class Control>
    Control* Adopt(std::unique_ptr<Control> control, std::unique_ptr<TControl::TNative> native);

    std::vector<std::unique_ptr<TControl>> controls_;
    int textHeight_ = 0;
    int designTextHeight_ = 0;
    // After the controls, so that the window and its native controls go before them.
    std::unique_ptr<TNative> native_;
};

template <class Form>
void TForm::Load(const TFormDeclaration<Form>& declaration)
{
    static_assert(std::is_base_of_v<TForm, Form>);
    BeginLoad(declaration.Caption, declaration.Color, declaration.Font, declaration.TextHeight);
    std::vector<TControlProperties> controls;
    for (const TControlDeclaration<Form>& row : declaration.Controls) {
        const TControlProperties properties{
            .Name = row.Name,
            .Bounds = {row.Left, row.Top, row.Left + row.Width, row.Top + row.Height},
            .Text = row.Text,
            .TabOrder = row.TabOrder,
            .FocusControl = row.FocusControl,
        };
        std::visit(
            [&](auto field) {
                using Control = std::remove_pointer_t<decltype(MemberType(field))>;
                auto* const form = static_cast<Form*>(this);
                Control*& control = form->*field;
                if constexpr (std::is_same_v<Control, TButton>) {
                    std::function<void()> onClick;
                    if (row.OnClick)
                        onClick = [form, &control, handler = row.OnClick] { (form->*handler)(control); };
                    Create(control, properties, std::move(onClick));
                } else {
                    Create(control, properties);
                }
            },
            row.Field);
        controls.push_back(properties);
    }
    EndLoad(controls, declaration.ClientWidth, declaration.ClientHeight);
}
