#pragma once

// The Qt port of the class library: what the application, forms and controls are made of on Qt,
// for the port's own sources and for tests that drive the widgets.

#include "Forms.h"
#include "Guarded.h"
#include "PaintBoxWidget.h"
#include "Port.h"
#include "StartCheck.h"
#include "Widgets.h"

#include <QApplication>
#include <QWidget>

#include <memory>

// The application object on Qt. Its notify() is the last net, under Dispatch and the widgets' own
// guards (see TGuarded): an exception from an event handler of a widget that is not ours reaches
// HandleException too, though it has crossed Qt's frames on the way.
class ApplicationObject : public QApplication {
public:
    ApplicationObject(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
};

class QtApplication final : public TApplication::TNative {
public:
    QtApplication(int& argc, char** argv);

    std::u16string ExecutablePath() const override;
    void Initialize() override;
    void SetApplicationId(std::u16string_view id) override;
    void Run(TForm::TNative& mainForm) override;
    void ProcessMessages() override;
    void EventHandled() override;
    void ShowErrorBox(std::u16string_view title, std::u16string_view message) override;

    ApplicationObject& Object() { return object_; }

    // While an event handler holds the event loop: the window system's events but the user's input
    // handled, so that it sees the program alive (see TPaintBox::TNative::ShowNow).
    static void AnswerTheWindowSystem();

private:
    // Watches the start for a display that cannot be opened and a thread that cannot be started,
    // until the event loop runs.
    StartCheck check_;
    ApplicationObject object_;
};

// A form's window: the first show makes sure the window is activated where nothing else does, and
// a request to close it while an event handler holds the event loop waits until the handler is
// over, as the window's other input does.
class FormWindow : public TGuarded<QWidget> {
public:
    FormWindow();

    // Closes the window if it was asked to while a handler ran.
    void CloseIfDue();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ActivateIfNobodyDoes();

    bool shown_ = false;
    bool closeDue_ = false;
};

class QtForm final : public TForm::TNative {
public:
    QtForm();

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

    FormWindow* Window() const { return window_.get(); }

private:
    std::unique_ptr<FormWindow> window_;
    // The desktop's text metrics of the form's font.
    int textAscent_ = 0;
    int textHeight_ = 0;
};

// What every control's native part holds on Qt: its widget, owned by the form's window.
struct QtWidgetHolder {
    QWidget* Widget;
};

struct QtControl final : TControl::TNative, QtWidgetHolder {
    explicit QtControl(QWidget* widget) : QtWidgetHolder{widget} {}
};

struct QtEdit final : TEdit::TNative, QtWidgetHolder {
    explicit QtEdit(EditWidget* widget) : QtWidgetHolder{widget} {}

    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;
};

struct QtPaintBox final : TPaintBox::TNative, QtWidgetHolder {
    explicit QtPaintBox(PaintBoxWidget* widget) : QtWidgetHolder{widget} {}

    // repaint() paints at once: the run holds the event loop.
    void ShowNow() override
    {
        Widget->repaint();
        QtApplication::AnswerTheWindowSystem();
    }
    void ShowLater() override { Widget->update(); }
};

// The widgets of the controls, forms and application, for tests that drive them.
inline ApplicationObject& QtApplicationObject()
{
    return static_cast<QtApplication&>(Application->Native()).Object();
}
inline FormWindow* QtWidget(const TForm* form)
{
    return static_cast<const QtForm&>(form->Native()).Window();
}
inline QWidget* QtWidget(const TControl* control)
{
    return dynamic_cast<const QtWidgetHolder&>(control->Native()).Widget;
}
inline ButtonWidget* QtWidget(const TButton* button)
{
    return static_cast<ButtonWidget*>(QtWidget(static_cast<const TControl*>(button)));
}
inline EditWidget* QtWidget(const TEdit* edit)
{
    return static_cast<EditWidget*>(QtWidget(static_cast<const TControl*>(edit)));
}
inline LabelWidget* QtWidget(const TLabel* label)
{
    return static_cast<LabelWidget*>(QtWidget(static_cast<const TControl*>(label)));
}
inline PaintBoxWidget* QtWidget(const TPaintBox* paintBox)
{
    return static_cast<PaintBoxWidget*>(QtWidget(static_cast<const TControl*>(paintBox)));
}

// Qt's text and ours.
inline QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::u16string FromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}
