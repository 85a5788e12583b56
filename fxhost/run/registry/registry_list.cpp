// Reading the effect registrations back from the registry.
#include "run/registry/registry_list.h"

#include <windows.h>

#include <algorithm>

#include <fx/registry_layout.h>

#include "base/host_error.h"
#include "base/text_util.h"
#include "run/registry/registry_key.h"

// Registry key and value names are at most this long.
static const DWORD kNameCapacity = 16384;

// A text value's data, without its terminating zero; empty when missing.
static std::wstring TextValue(HKEY key, const std::wstring& name)
{
    DWORD type = 0, bytes = 0;
    if (!key ||
        RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = (DWORD)(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, (BYTE*)&text[0], &bytes) !=
        ERROR_SUCCESS)
        return std::wstring();
    text.resize(std::min(text.size(), (size_t)(bytes / sizeof(wchar_t))));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// One of RegEnumKeyExW and RegEnumValueW, reduced to the name of entry i.
typedef LSTATUS (*EnumName)(HKEY key, DWORD i, wchar_t* name, DWORD* length);

static LSTATUS EnumSubkey(HKEY key, DWORD i, wchar_t* name, DWORD* length)
{
    return RegEnumKeyExW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
}

static LSTATUS EnumValue(HKEY key, DWORD i, wchar_t* name, DWORD* length)
{
    return RegEnumValueW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
}

// The non-empty names the enumeration gives, in its order; none for a null key.
static std::vector<std::wstring> Names(HKEY key, EnumName enumerate)
{
    std::vector<std::wstring> names;
    std::wstring name(kNameCapacity, L'\0');
    for (DWORD i = 0; key; ++i) {
        DWORD length = kNameCapacity;
        if (enumerate(key, i, &name[0], &length) != ERROR_SUCCESS)
            break;
        if (length > 0)
            names.push_back(name.substr(0, length));
    }
    return names;
}

static bool SameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), (int)a.size(), b.c_str(),
                          (int)b.size()) == CSTR_EQUAL;
}

// The effect's name in a menu entry: its second piece when cut at every '>'
// (empty pieces skipped), as modules register it; the whole entry when it has
// no second piece.
static std::wstring NameInEntry(const std::wstring& entry)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    while (start < entry.size()) {
        const size_t mark =
            std::min(entry.find(FX_WIDE(FX_MENU_SEPARATOR)[0], start), entry.size());
        if (mark > start)
            pieces.push_back(entry.substr(start, mark - start));
        start = mark + 1;
    }
    return pieces.size() > 1 ? pieces[1] : entry;
}

std::vector<RegisteredEffect> ReadEffectRecords()
{
    std::vector<RegisteredEffect> records;
    const RegistryKey root(HKEY_LOCAL_MACHINE, kRecordRoot, KEY_READ);
    for (const std::wstring& number : Names(root.Get(), EnumSubkey)) {
        const RegistryKey key(root.Get(), number, KEY_READ);
        RegisteredEffect record;
        record.number = number;
        record.category = TextValue(key.Get(), FX_WIDE(FX_REGISTRY_CATEGORY_VALUE));
        record.name = TextValue(key.Get(), FX_WIDE(FX_REGISTRY_NAME_VALUE));
        record.modulePath = TextValue(key.Get(), FX_WIDE(FX_REGISTRY_PATH_VALUE));
        records.push_back(record);
    }
    return records;
}

// Fills the entry from the record of the same category and name, and takes
// that record out of the list.
static void MatchRecord(RegisteredEffect& entry, std::vector<RegisteredEffect>& records)
{
    for (auto it = records.begin(); it != records.end(); ++it)
        if (SameText(it->category, entry.category) && SameText(it->name, entry.name)) {
            entry.number = it->number;
            records.erase(it);
            return;
        }
}

std::vector<RegisteredEffect> ReadMenuEntries()
{
    std::vector<RegisteredEffect> entries;
    const RegistryKey root(HKEY_LOCAL_MACHINE, kMenuRoot, KEY_READ);
    for (const std::wstring& category : Names(root.Get(), EnumSubkey)) {
        const RegistryKey key(root.Get(), category, KEY_READ);
        for (const std::wstring& entry : Names(key.Get(), EnumValue)) {
            RegisteredEffect effect;
            effect.menuEntry = entry;
            effect.category = category;
            effect.name = NameInEntry(entry);
            effect.modulePath = TextValue(key.Get(), entry);
            entries.push_back(effect);
        }
    }
    return entries;
}

std::vector<RegisteredEffect> PairEntriesWithRecords(std::vector<RegisteredEffect> entries,
                                                     std::vector<RegisteredEffect> records)
{
    for (RegisteredEffect& entry : entries)
        MatchRecord(entry, records);
    entries.insert(entries.end(), records.begin(), records.end());
    return entries;
}

std::vector<RegisteredEffect> ReadRegisteredEffects()
{
    return PairEntriesWithRecords(ReadMenuEntries(), ReadEffectRecords());
}

std::wstring FindRegisteredModule(const std::wstring& menuEntry)
{
    const size_t mark = menuEntry.find(FX_WIDE(FX_MENU_SEPARATOR)[0]);
    if (mark == std::wstring::npos || mark == 0)
        FailInput("--effect takes a menu entry \"Category>Name\", not '" + Utf8(menuEntry) + "'");
    const RegistryKey key(HKEY_LOCAL_MACHINE,
                          std::wstring(kMenuRoot) + L"\\" + menuEntry.substr(0, mark), KEY_READ);
    const std::wstring path = TextValue(key.Get(), menuEntry);
    if (path.empty())
        FailInput("no effect '" + Utf8(menuEntry) + "' is registered (see fxhost list)");
    return path;
}
