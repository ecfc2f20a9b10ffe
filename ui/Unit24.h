#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

// The main window: the two inputs, the button that starts a Monte Carlo run, the drawing area
// and the two results.
class TForm24 : public TForm {
public:
    TForm24();

    TButton* Button1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;

    void Button1Click(TObject* Sender);
};

extern TForm24* Form24;
