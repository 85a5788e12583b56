// main() of the test programs that link the module's code directly: the
// program's own instance plays the module's (its resources are linked in),
// loaded before the tests and unloaded after them.
#include <gtest/gtest.h>

#include "host/module_state.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ModuleLoad(GetModuleHandleA(nullptr));
    const int result = RUN_ALL_TESTS();
    ModuleUnload();
    return result;
}
