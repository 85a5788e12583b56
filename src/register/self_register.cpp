// Self-registration: the registry entries through which the host finds this
// module's one effect, under its category and under its effect number.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include <fx/module_exports.h>
#include <fx/registry_layout.h>

#include "host/module_state.h"
#include "resource_ids.h"
#include "text/string_resource.h"

static const char kCategoryKeyPrefix[] = FX_REGISTRY_MENU_ROOT "\\";
static const char kEffectKeyPrefix[] = FX_REGISTRY_EFFECT_ROOT "\\";
static const char kCategoryValue[] = FX_REGISTRY_CATEGORY_VALUE;
static const char kNameValue[] = FX_REGISTRY_NAME_VALUE;
static const char kPathValue[] = FX_REGISTRY_PATH_VALUE;
static const char kMenuSeparators[] = FX_MENU_SEPARATOR;
static const int kEffectNumber = 3;

// Strings and the module path are read into buffers of this size.
enum { kTextCapacity = 260 };
// A key name: its prefix and one such string.
enum { kKeyNameCapacity = sizeof kCategoryKeyPrefix + kTextCapacity };

// The module's full file name, empty when it cannot be had.
static void LoadModulePath(char* path)
{
    path[0] = '\0';
    GetModuleFileNameA(ModuleInstance, path, kTextCapacity);
    // A name cut at the buffer's end is not always terminated.
    path[kTextCapacity - 1] = '\0';
}

// Sets a text value, its data being the text with its terminating zero.
static void SetTextValue(HKEY key, const char* name, const char* text)
{
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
}

// The category key: the whole menu entry names the module's path.
static void RegisterUnderCategory()
{
    char category[kTextCapacity], menuEntry[kTextCapacity], path[kTextCapacity];
    char keyName[kKeyNameCapacity];
    LoadStringResource(IDS_CATEGORY, category, kTextCapacity);
    sprintf(keyName, "%s%s", kCategoryKeyPrefix, category);
    LoadStringResource(IDS_MENU_ENTRY, menuEntry, kTextCapacity);
    LoadModulePath(path);
    HKEY key;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key) != ERROR_SUCCESS)
        return;
    SetTextValue(key, menuEntry, path);
    RegCloseKey(key);
}

// The effect's own key: its category, its name and the module's path.
static void RegisterUnderEffectNumber()
{
    char keyName[kKeyNameCapacity];
    sprintf(keyName, "%s%d", kEffectKeyPrefix, kEffectNumber);
    HKEY key;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key) != ERROR_SUCCESS)
        return;
    char category[kTextCapacity], menuEntry[kTextCapacity], path[kTextCapacity];
    LoadStringResource(IDS_CATEGORY, category, kTextCapacity);
    LoadStringResource(IDS_MENU_ENTRY, menuEntry, kTextCapacity);
    // The name is the second piece of "category>name"; a menu entry without
    // one gives an empty name.
    const char* name =
        strtok(menuEntry, kMenuSeparators) ? strtok(nullptr, kMenuSeparators) : nullptr;
    if (!name)
        name = "";
    LoadModulePath(path);
    SetTextValue(key, kCategoryValue, category);
    SetTextValue(key, kNameValue, name);
    SetTextValue(key, kPathValue, path);
    RegCloseKey(key);
}

extern "C" int __cdecl DllRegisterServer(void)
{
    RegisterUnderCategory();
    RegisterUnderEffectNumber();
    return 0;
}
