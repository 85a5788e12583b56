// Loading built modules and releasing the blocks they hand over.
#include "module_library.h"

namespace
{

// The part of a path after its last folder separator.
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string BesideProgram(const std::string& file)
{
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, length);
    // Keeps the separator, so the file name can be appended directly. Without one, npos + 1 wraps
    // to 0 and the folder becomes empty.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + file;
}

ModuleLibrary::ModuleLibrary(const std::string& file, DWORD flags)
    : path_(FileName(file) == file ? BesideProgram(file) : file)
{
    handle_ = LoadLibraryExA(path_.c_str(), nullptr, flags);
    loadError_ = handle_ ? 0 : GetLastError();
}

ModuleLibrary::ModuleLibrary(const std::wstring& path, DWORD flags)
{
    char narrow[MAX_PATH * 2] = "";
    // The narrow copy serves Path and StillLoaded; the load itself uses the wide path, so
    // characters the code page lacks do not affect it.
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    path_ = narrow;
    handle_ = LoadLibraryExW(path.c_str(), nullptr, flags);
    loadError_ = handle_ ? 0 : GetLastError();
}

ModuleLibrary::~ModuleLibrary()
{
    Free();
}

bool ModuleLibrary::Free()
{
    if (!handle_)
        return false;
    const bool freed = FreeLibrary(handle_) != 0;
    handle_ = nullptr;
    return freed;
}

bool ModuleLibrary::StillLoaded() const
{
    return GetModuleHandleA(FileName(path_).c_str()) != nullptr;
}

bool FreeModuleBlock(const void* block)
{
    if (!block)
        return false;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle)
        return false;
    // The count must be read before GlobalUnlock lowers it. A fixed block has a count of 0, so the
    // result for it is false.
    const bool lockedOnce = (GlobalFlags(handle) & GMEM_LOCKCOUNT) == 1;
    GlobalUnlock(handle);
    // GlobalFree stands first in the condition so that the block is released even when the lock
    // count was not 1.
    return GlobalFree(handle) == nullptr && lockedOnce;
}
