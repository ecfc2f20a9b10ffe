// The test form as a program of its own, for the browser's run of the behaviour table: the page
// shows it as it shows the main window.

#include "Forms.h"
#include "TestForm.h"

namespace {

TTestForm* TestForm = nullptr;

} // namespace

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(TestForm);
    Application->Run();
    return 0;
}
