#include "MainIcon.h"
#include "Unit24.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->setWindowIcon(MainIcon());
    Application->CreateForm(Form24);
    Application->Run();
    return 0;
}
