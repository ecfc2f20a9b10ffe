#pragma once

// The Qt half of the class library: what the controls, forms and the application are made of on
// Qt, for the library's own sources and for tests that drive the widgets.

#include "Forms.h"
#include "Guarded.h"
#include "PaintBoxWidget.h"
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

struct TApplication::TNative {
    TNative(int& argc, char** argv, const char* programPath);

    // Watches the start for a display that cannot be opened and a thread that cannot be started,
    // until the event loop runs.
    StartCheck Check;
    ApplicationObject Object;
};

// A form's window: the first show makes sure the window is activated where nothing else does.
class FormWindow : public TGuarded<QWidget> {
public:
    FormWindow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ActivateIfNobodyDoes();

    bool shown_ = false;
};

struct TForm::TNative {
    std::unique_ptr<FormWindow> Window;
    // The desktop's text metrics of the form's font, and those of the font it was designed with.
    int TextAscent = 0;
    int TextHeight = 0;
    int DesignTextHeight = 0;

    int Scaled(int designPixels) const;
};

struct TControl::TNative {
    QWidget* Widget; // owned by the form's window
};

// The widgets of the controls, forms and application, for tests that drive them.
inline ApplicationObject& QtApplication()
{
    return Application->Native().Object;
}
inline FormWindow* QtWidget(const TForm* form)
{
    return form->Native().Window.get();
}
inline QWidget* QtWidget(const TControl* control)
{
    return control->Native().Widget;
}
inline ButtonWidget* QtWidget(const TButton* button)
{
    return static_cast<ButtonWidget*>(button->Native().Widget);
}
inline EditWidget* QtWidget(const TEdit* edit)
{
    return static_cast<EditWidget*>(edit->Native().Widget);
}
inline LabelWidget* QtWidget(const TLabel* label)
{
    return static_cast<LabelWidget*>(label->Native().Widget);
}
inline PaintBoxWidget* QtWidget(const TPaintBox* paintBox)
{
    return static_cast<PaintBoxWidget*>(paintBox->Native().Widget);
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
