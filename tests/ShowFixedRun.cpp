// Not a test: the main window after a run of fixed draws (the seed on the command line, 12345 if
// none), for screenshots that compare the picture of one windowing system with another's pixel for
// pixel. The program itself seeds every run from the clock.

#include "MonteCarlo.h"
#include "SeededGenerator.h"
#include "Unit24.h"

#include <cstdlib>

int main(int argc, char* argv[])
{
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 12345;
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form24);
    // Shown first: the drawing area's canvas takes the size the window system gives it.
    Form24->Show();
    Application->ProcessMessages();
    SeededGenerator random(seed);
    Form24->Edit2->SetText(u"1000");
    RunMonteCarlo(Form24->Edit1->Text(), Form24->Edit2->Text(), Form24->PaintBox1->Canvas, random,
                  {.InCircle = [](const std::u16string& text) { Form24->Edit3->SetText(text); },
                   .Estimate = [](const std::u16string& text) { Form24->Edit4->SetText(text); }});
    Application->Run();
    return 0;
}
