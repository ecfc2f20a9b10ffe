/*
 * Constructs the application object first, then creates Form24 before entering Run.
 */
#include "Forms.h"
#include "Unit24.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->SetApplicationId(u"" MONTECARLO_APP_ID);
    Application->Initialize();
    Application->CreateForm(Form24);
    Application->Run();
    return 0;
}
