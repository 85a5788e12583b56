// Loading effect modules and finding their exports.
#include "run/effect_module.h"

#include "base/file_error.h"
#include "base/file_path.h"
#include "base/host_error.h"
#include "base/text_util.h"

static const wchar_t kDefaultModuleName[] = L"CircularRipple.dll";

std::wstring ModuleFileName(HMODULE module)
{
    // A name that fills the buffer may have been cut: try again with twice the room.
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &file[0], (DWORD)file.size());
        if (length < file.size()) {
            file.resize(length);
            return file;
        }
        file.resize(file.size() * 2);
    }
}

std::wstring DefaultModulePath()
{
    return SplitPath(ModuleFileName(nullptr)).folder + kDefaultModuleName;
}

// The full path of a module file that exists under the given path (relative
// to the current folder); otherwise the path as given, for the platform's
// search.
static std::wstring ModuleFile(const std::wstring& path)
{
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH || GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES)
        return path;
    return full;
}

EffectModule::EffectModule(const std::wstring& path, const std::wstring& shownAs)
    : m_path(shownAs.empty() ? path : shownAs)
{
    // A module's own folder is searched for the DLLs it imports (for a full path).
    m_module = LoadLibraryExW(ModuleFile(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module)
        FailInput("cannot load the module " + Quoted(m_path) + ": " +
                  FileErrorText(GetLastError()));
}

std::wstring EffectModule::LoadedFile() const
{
    return ModuleFileName(m_module);
}

std::vector<std::string> EffectModule::ImportedDlls() const
{
    // A loaded module's image is its PE file mapped: the import directory's
    // descriptors end with one whose Name is zero.
    std::vector<std::string> names;
    const BYTE* base = (const BYTE*)m_module;
    const auto dos = (const IMAGE_DOS_HEADER*)base;
    const auto nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0)
        return names;
    for (auto d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress); d->Name; ++d)
        names.push_back((const char*)(base + d->Name));
    return names;
}

EffectModule::~EffectModule()
{
    FreeLibrary(m_module);
}

void* EffectModule::Find(const char* name) const
{
    return (void*)GetProcAddress(m_module, name);
}

void* EffectModule::RequireAddress(const char* name) const
{
    void* address = Find(name);
    if (!address)
        FailInput("the module " + Quoted(m_path) + " does not export " + name);
    return address;
}

EffectExports RequireEffectExports(const EffectModule& module)
{
    EffectExports exports;
    exports.begin = module.Require<FXBeginEffectFn>("FXBeginEffect");
    exports.apply = module.Require<FXApplyEffectFn>("FXApplyEffect");
    exports.end = module.Require<FXEndEffectFn>("FXEndEffect");
    return exports;
}
