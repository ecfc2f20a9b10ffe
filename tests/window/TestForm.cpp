/*
 * Declares a form from a table of controls and gives two of its buttons handlers: one leaves a
 * trace in Edit2, the other throws.
 */
#include "TestForm.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <string>

namespace {

// Only the font size varies; positions and sizes stay those of the 8 point design, and Load
// receives both.
TFormDeclaration<TTestForm> Declaration(int fontSize)
{
    return {
        .Caption = u"Форма",
        .ClientWidth = 300,
        .ClientHeight = 200,
        .Color = clBtnFace,
        .Font = {"Tahoma", fontSize},
        .TextHeight = 13,
        .Controls = {
            // Field, Name, Left, Top, Width, Height, Text, TabOrder, FocusControl, OnClick
            {&TTestForm::Edit2, "Edit2", 120, 60, 70, 21, u"два", 2},
            // Narrower than its text: a label takes its text's size.
            {&TTestForm::Label1, "Label1", 10, 33, 50, 13, u"Перше поле", kNoTabStop, "Edit1"},
            {&TTestForm::Button2, "Button2", 200, 150, 75, 25, u"Ні", 3},
            {&TTestForm::Edit1, "Edit1", 120, 30, 70, 21, u"один", 1},
            {&TTestForm::Button3, "Button3", 200, 110, 75, 25, u"Збій", 4, nullptr, &TTestForm::Button3Click},
            {&TTestForm::Button1, "Button1", 100, 150, 75, 25, u"Так", 0, nullptr, &TTestForm::Button1Click},
            {&TTestForm::PaintBox1, "PaintBox1", 10, 60, 100, 80},
        },
    };
}

} // namespace

TTestForm::TTestForm(int fontSize)
{
    Load(Declaration(fontSize));
}

void TTestForm::Button1Click(TObject* Sender)
{
    const auto* sender = dynamic_cast<const TControl*>(Sender);
    // The count shows repeated clicks apart, so a second click on Button1 gives "2 Button1". A
    // sender that is no control, or null, is written as "?".
    Edit2->SetText(IntToStr(++calls_) + u" " + Utf8ToUtf16(sender ? sender->Name() : "?"));
}

void TTestForm::Button3Click(TObject*)
{
    // Leaves the handler as an exception, so a test picks the message by typing it into Edit1.
    throw EConvertError(Edit1->Text());
}
