// Registry state around a registration test: the effect's two keys are
// emptied before the test and put back as they were afterwards, and a named
// mutex keeps the tests that write them from running at the same time.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fx/registry_layout.h>

const char kProductKey[] = "Software\\Tessaly";
const char kCategoryKey[] = FX_REGISTRY_MENU_ROOT "\\Distortion";
const char kEffectKey[] = FX_REGISTRY_EFFECT_ROOT "\\3";

// One value as the registry stores it, read with the wide-character
// functions so that the data is the stored bytes without any conversion.
struct RegistryValue {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
};

// Every value of the key under HKEY_LOCAL_MACHINE; false when the key does not exist.
inline bool ReadKeyValues(const char* keyName, std::vector<RegistryValue>* values)
{
    values->clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = 512, type = 0, size = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        RegistryValue value{name, type, std::vector<BYTE>(size)};
        RegQueryValueExW(key, name, nullptr, nullptr, value.data.data(), &size);
        value.data.resize(size);
        values->push_back(value);
    }
    RegCloseKey(key);
    return true;
}

inline DWORD SubkeyCount(const char* keyName)
{
    HKEY key;
    DWORD subkeys = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return subkeys;
}

class RegistryScope
{
  public:
    RegistryScope()
    {
        mutex_ = CreateMutexA(nullptr, FALSE, "CircularRippleRegistryTests");
        WaitForSingleObject(mutex_, INFINITE);
        HKEY key;
        productExisted_ =
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (productExisted_)
            RegCloseKey(key);
        categoryExisted_ = ReadKeyValues(kCategoryKey, &category_);
        effectExisted_ = ReadKeyValues(kEffectKey, &effect_);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCategoryKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEffectKey);
    }
    ~RegistryScope()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCategoryKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kEffectKey);
        if (!productExisted_)
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        if (categoryExisted_)
            Restore(kCategoryKey, category_);
        if (effectExisted_)
            Restore(kEffectKey, effect_);
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

  private:
    static void Restore(const char* keyName, const std::vector<RegistryValue>& values)
    {
        HKEY key;
        if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyName, &key) != ERROR_SUCCESS)
            return;
        for (const RegistryValue& v : values)
            RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(), (DWORD)v.data.size());
        RegCloseKey(key);
    }

    HANDLE mutex_;
    bool productExisted_, categoryExisted_, effectExisted_;
    std::vector<RegistryValue> category_, effect_;
};
