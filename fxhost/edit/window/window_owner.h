// fxhost's window procedures find the object behind a window in its
// GWLP_USERDATA, stored from the creation parameter at WM_NCCREATE.
#pragma once

#include <windows.h>

template <class T> T* WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          (LONG_PTR)((CREATESTRUCTW*)lParam)->lpCreateParams);
    return (T*)GetWindowLongPtrW(window, GWLP_USERDATA);
}
