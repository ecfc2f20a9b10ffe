/*
 * Describes the form as a constant table and ties its button to the simulation. The constructor
 * loads the table; a click then hands both input texts and the paint box's canvas to
 * RunMonteCarlo, which reports through two callbacks.
 */
#include "Unit24.h"

#include "MonteCarlo.h"

TForm24* Form24 = nullptr;

namespace {

// Rows pair a member pointer with a control, so a new control needs a field too. The paint box
// ends at x = 24 + 320 = 344, left of Label5 at 360.
const TFormDeclaration<TForm24> kForm24{
    .Caption = u"Монте-Карло",
    .ClientWidth = 527,
    .ClientHeight = 243,
    .Color = clBtnFace,
    .Font = {"Tahoma", 8},
    .TextHeight = 13,
    .Controls = {
        // Field, Name, Left, Top, Width, Height, Text, TabOrder, FocusControl, OnClick
        {&TForm24::Button1, "Button1", 392, 200, 81, 25, u"Змоделювати", 0, nullptr, &TForm24::Button1Click},
        {&TForm24::PaintBox1, "PaintBox1", 24, 16, 320, 220},
        {&TForm24::Label1, "Label1", 392, 35, 43, 13, u"Сторона", kNoTabStop, "Edit1"},
        {&TForm24::Edit1, "Edit1", 448, 32, 57, 21, u"5", 1},
        {&TForm24::Label2, "Label2", 363, 72, 79, 13, u"Кількість точок", kNoTabStop, "Edit2"},
        {&TForm24::Edit2, "Edit2", 448, 69, 57, 21, u"100", 2},
        {&TForm24::Label3, "Label3", 405, 112, 30, 13, u"У колі", kNoTabStop, "Edit3"},
        {&TForm24::Edit3, "Edit3", 448, 109, 57, 21, u"", 3},
        {&TForm24::Edit4, "Edit4", 448, 152, 57, 21, u"", 4},
        {&TForm24::Label4, "Label4", 400, 155, 42, 13, u"Число Пі", kNoTabStop, "Edit4"},
        {&TForm24::Label5, "Label5", 360, 136, 31, 13, u"Label5"},
    },
};

} // namespace

TForm24::TForm24()
{
    Load(kForm24);
}

void TForm24::Button1Click(TObject*)
{
    // The texts go over unparsed. Both callbacks capture this, so the form must outlive their use.
    RunMonteCarlo(Edit1->Text(), Edit2->Text(), PaintBox1->Canvas, DefaultRandom(),
                  {.InCircle = [this](const std::u16string& text) { Edit3->SetText(text); },
                   .Estimate = [this](const std::u16string& text) { Edit4->SetText(text); }});
}
