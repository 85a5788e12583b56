// Moveable global memory blocks, locked for life.
#include "host/block_alloc.h"

#include <windows.h>

void* BlockAlloc(int32_t size)
{
    // Rounded up to the next multiple of 16 strictly above the size, computed
    // in 64 bits so that no size can wrap into a small request.
    const int64_t rounded = ((int64_t)size + 16) / 16 * 16;
    if (rounded <= 0)
        return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)rounded);
    if (!handle)
        return nullptr;
    void* block = GlobalLock(handle);
    if (!block) {
        GlobalFree(handle);
        return nullptr;
    }
    return block;
}

void BlockFree(void* block)
{
    if (!block)
        return;
    HGLOBAL handle = GlobalHandle(block);
    if (handle) {
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}
