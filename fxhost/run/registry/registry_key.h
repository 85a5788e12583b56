// The registry keys of the registered effects, and an open registry key
// owned by fxhost: opened with the access asked for, closed as soon as it
// goes, so that no key stays open past its use.
#pragma once

#include <windows.h>

#include <string>

#include <fx/registry_layout.h>

// Under HKEY_LOCAL_MACHINE: the menu entries of the registered effects, and
// their records.
static const wchar_t kMenuRoot[] = FX_WIDE(FX_REGISTRY_MENU_ROOT);
static const wchar_t kRecordRoot[] = FX_WIDE(FX_REGISTRY_EFFECT_ROOT);

class RegistryKey
{
  public:
    // Opens parent\path; Get() is null and Status() says why when it
    // cannot be opened.
    RegistryKey(HKEY parent, const std::wstring& path, REGSAM access)
    {
        m_status = RegOpenKeyExW(parent, path.c_str(), 0, access, &m_key);
        if (m_status != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY Get() const { return m_key; }
    LSTATUS Status() const { return m_status; }

  private:
    HKEY m_key;
    LSTATUS m_status;
};
