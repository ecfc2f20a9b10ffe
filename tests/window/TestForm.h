#pragma once

// A small form of each kind of control, declared out of its tab order, whose buttons report their
// clicks and fail on demand: for the behaviour of forms in general, beyond the main window's.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TTestForm : public TForm {
public:
    // The design font is Tahoma 8 points; another size scales the layout.
    explicit TTestForm(int fontSize = 8);

    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TLabel* Label1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;

    // Counts its calls and writes the count and the sender's name into Edit2: "1 Button1".
    void Button1Click(TObject* Sender);
    // Fails with the text of Edit1 as its message.
    void Button3Click(TObject* Sender);

private:
    int calls_ = 0;
};
