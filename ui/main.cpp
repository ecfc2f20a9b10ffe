#include "DisplayCheck.h"
#include "MainIcon.h"
#include "Unit24.h"

int main(int argc, char* argv[])
{
    // The id of the installed launcher: the desktop matches the window to it, and on Wayland it is
    // the window's application id.
    TApplication::setDesktopFileName(QStringLiteral(MONTECARLO_APP_ID));
    DisplayCheck displayCheck(argv[0]);
    TApplication application(argc, argv);
    displayCheck.Passed();

    Application->Initialize();
    Application->setWindowIcon(MainIcon());
    Application->CreateForm(Form24);
    Application->Run();
    return 0;
}
