// Functions of the system DLLs that only some commands use (the common
// controls, the save dialog, COM), found when first called. fxhost does not
// import those DLLs: loading them and the DLLs they import at start-up would
// make every command, a one-pixel apply or --version, pay for windows and
// COM that it never uses.
#pragma once

#include <windows.h>

// The export of the DLL in the system folder, loading the DLL on the first
// call (it stays loaded); null when the DLL or the export is missing. Only
// the system folder is searched: a DLL of the same name in the current
// folder or beside the input is never picked up.
inline FARPROC SystemFunctionAddress(const wchar_t* library, const char* name)
{
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : nullptr;
}

// The export as a function of type F (a decltype of the declared function).
template <class F> F SystemFunction(const wchar_t* library, const char* name)
{
    // Through void (*)(), the one function type the compiler lets any other become.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(SystemFunctionAddress(library, name)));
}
