// The window tests run inside one application, as the program's window does.

#include "Forms.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
