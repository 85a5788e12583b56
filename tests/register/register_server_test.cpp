// DllRegisterServer with menu entries other than the module's own (the
// string table read through a stand-in LoadStringA): the name is the second
// piece of the entry cut at every ">", and empty when there is none.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include <fx/module_exports.h>

#include "expect_registration.h"
#include "iat_patch.h"
#include "registry_scope.h"
#include "resource_ids.h"

namespace
{

const char* menuEntry = nullptr;
void* realLoadString = nullptr;

int WINAPI LoadStringWithMenuEntry(HINSTANCE instance, UINT id, LPSTR buffer, int capacity)
{
    if (id != IDS_MENU_ENTRY)
        return ((int(WINAPI*)(HINSTANCE, UINT, LPSTR, int))realLoadString)(instance, id, buffer,
                                                                           capacity);
    lstrcpynA(buffer, menuEntry, capacity);
    return lstrlenA(buffer);
}

std::string ProgramPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(DllRegisterServer, NameIsTheSecondPieceOfTheMenuEntry)
{
    const struct {
        const char* menuEntry;
        const char* name;
    } cases[] = {
        {"Distortion>Circular Ripple", "Circular Ripple"},
        {"Distortion", ""},
        {"Distortion>", ""},
        {">Circular Ripple", ""},
        {">>Distortion>>Circular Ripple>", "Circular Ripple"},
        {"A>B>C", "B"},
    };
    HMODULE program = GetModuleHandleA(nullptr);
    realLoadString =
        PatchImport(program, "user32.dll", "LoadStringA", (void*)&LoadStringWithMenuEntry);
    ASSERT_NE(realLoadString, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuEntry);
        RegistryScope scope;
        menuEntry = c.menuEntry;
        EXPECT_EQ(DllRegisterServer(), 0);
        ExpectRegistration(c.menuEntry, c.name, ProgramPath());
    }
    PatchImport(program, "user32.dll", "LoadStringA", realLoadString);
}

} // namespace
