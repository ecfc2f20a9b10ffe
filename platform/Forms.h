#pragma once

#include "ExtCtrls.h"
#include "Graphics.h"
#include "Guarded.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

using TObject = QObject;

class TForm;

// The application object: its title, its forms, the event loop, and the handler that shows the
// user an exception left over from handling an event.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Sets up what every form of the application shares: the classic look, and Qt's own texts in
    // the user's language.
    void Initialize();

    // Creates a form owned by the application; the first one created is the main form.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        AdoptForm(std::move(form));
    }

    // Shows the main form and handles events until it is closed.
    void Run();

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // The executable's file name cut at its first "." (see ApplicationTitleOf); it titles the
    // error boxes.
    const QString& Title() const { return title_; }

    // Calls an event handler; an exception that leaves it goes to HandleException, and the
    // event loop goes on.
    void Dispatch(const std::function<void()>& handler);
    // Tells the user of the exception in an application-modal box: its message, with a "."
    // appended when the last character sorts after ".", an error icon and an OK button.
    void HandleException(const std::exception& error);

    // The last net, under Dispatch and the controls' own guards (see TGuarded): an exception from
    // an event handler of a widget that is not ours reaches HandleException too, though it has
    // crossed Qt's frames on the way.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, while it exists.
extern TApplication* Application;

// The title the application takes from its executable: the file name without its directory, cut
// at its first ".", every character after the first in lower case.
QString ApplicationTitleOf(const QString& executablePath);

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
    QStringView Text = {};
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
    QStringView Caption;
    int ClientWidth;
    int ClientHeight;
    TColor Color;
    TFontDeclaration Font;
    // The text height of the design font, in pixels: with a font whose text is taller or shorter,
    // places and sizes are scaled by its text height ÷ this one.
    int TextHeight;
    std::vector<TControlDeclaration<Form>> Controls;
};

// A window built from a declaration. The form owns its controls.
class TForm : public TGuarded<QWidget> {
public:
    explicit TForm(QWidget* parent = nullptr);

protected:
    // The first show as a window makes sure the window is activated (see ActivateIfNobodyDoes).
    void showEvent(QShowEvent* event) override;

    // Builds the window from its declaration: sets the caption, colour and font, creates every
    // control into its member and binds its handlers, scales the layout to the font, and sizes
    // the window's client area.
    template <class Form>
    void Load(const TFormDeclaration<Form>& declaration);

private:
    // What the declarations of a form and its controls say, whatever the form's class.
    struct ControlProperties {
        QWidget* Control;
        const char* Name;
        QRect Bounds;
        QStringView Text;
        int TabOrder;
        const char* FocusControl;
    };

    template <class Member, class Owner>
    static Member MemberType(Member Owner::*);

    void BeginLoad(QStringView caption, TColor color, const TFontDeclaration& font, int designTextHeight);
    void Place(TButton* button, const ControlProperties& properties);
    void Place(TEdit* edit, const ControlProperties& properties);
    void Place(TLabel* label, const ControlProperties& properties);
    void Place(TPaintBox* paintBox, const ControlProperties& properties);
    void PlaceControl(const ControlProperties& properties);
    void EndLoad(const std::vector<ControlProperties>& controls, int clientWidth, int clientHeight);
    void BindClick(QAbstractButton* button, std::function<void()> handler);
    int Scaled(int designPixels) const;
    void ActivateIfNobodyDoes();

    int textAscent_ = 0;
    int textHeight_ = 0;
    int designTextHeight_ = 0;
    bool shown_ = false;
};

template <class Form>
void TForm::Load(const TFormDeclaration<Form>& declaration)
{
    static_assert(std::is_base_of_v<TForm, Form>);
    BeginLoad(declaration.Caption, declaration.Color, declaration.Font, declaration.TextHeight);
    std::vector<ControlProperties> controls;
    for (const TControlDeclaration<Form>& row : declaration.Controls) {
        std::visit(
            [&](auto field) {
                using Control = std::remove_pointer_t<decltype(MemberType(field))>;
                auto* form = static_cast<Form*>(this);
                auto* control = new Control(this); // owned by the form
                form->*field = control;
                const ControlProperties properties{.Control = control,
                                                   .Name = row.Name,
                                                   .Bounds = QRect(row.Left, row.Top, row.Width, row.Height),
                                                   .Text = row.Text,
                                                   .TabOrder = row.TabOrder,
                                                   .FocusControl = row.FocusControl};
                Place(control, properties);
                controls.push_back(properties);
                if constexpr (std::is_base_of_v<QAbstractButton, Control>) {
                    if (row.OnClick)
                        BindClick(control, [form, control, handler = row.OnClick] { (form->*handler)(control); });
                }
            },
            row.Field);
    }
    EndLoad(controls, declaration.ClientWidth, declaration.ClientHeight);
}
