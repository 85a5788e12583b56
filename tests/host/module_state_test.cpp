// Module setup: the "fxdialog" class and the resource instance it publishes.
#include <gtest/gtest.h>

#include "host/module_state.h"
#include "iat_patch.h"

namespace {

const HINSTANCE kMarker = (HINSTANCE)0x1234;

BOOL WINAPI NoClassInfo(HINSTANCE, LPCSTR, LPWNDCLASSA)
{
    return FALSE;
}

// Puts ResourceInstance back as the test found it.
class ModuleSetupTest : public testing::Test {
protected:
    void SetUp() override { saved_ = ResourceInstance; }
    void TearDown() override { ResourceInstance = saved_; }
    HINSTANCE saved_ = nullptr;
};

TEST_F(ModuleSetupTest, RefusedClassGivesZeroAndKeepsTheResourceInstance)
{
    // The class is registered at load, so a second registration is refused.
    WNDCLASSA existing;
    ASSERT_TRUE(GetClassInfoA(ModuleInstance, "fxdialog", &existing));
    ResourceInstance = kMarker;
    EXPECT_EQ(ModuleSetup(ModuleInstance), 0);
    EXPECT_EQ(ResourceInstance, kMarker);
}

TEST_F(ModuleSetupTest, WithoutTheSystemDialogClassNothingIsRegisteredYetSetupSucceeds)
{
    ASSERT_EQ(ModuleTeardown(ModuleInstance), 1);
    HMODULE self = GetModuleHandleA(nullptr);
    void* original = PatchImport(self, "user32.dll", "GetClassInfoA", (void*)&NoClassInfo);
    ASSERT_NE(original, nullptr);
    ResourceInstance = kMarker;
    const int result = ModuleSetup(ModuleInstance);
    PatchImport(self, "user32.dll", "GetClassInfoA", original);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(ResourceInstance, ModuleInstance);
    WNDCLASSA none;
    EXPECT_FALSE(GetClassInfoA(ModuleInstance, "fxdialog", &none));
    // Back to the state after load, for the tests that follow.
    ASSERT_EQ(ModuleSetup(ModuleInstance), 1);
}

} // namespace
