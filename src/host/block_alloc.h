// The module's one allocator for blocks that outlive a call: moveable global
// memory, kept locked for its whole life and known only by the locked pointer.
#pragma once

#include <cstdint>

// A new block of ((size + 16) / 16) * 16 bytes (always at least one spare
// byte), not zeroed, returned locked; null when the memory cannot be had.
void* BlockAlloc(int32_t size);

// Releases a block given by its locked pointer (handle, unlock, free); null is ignored.
void BlockFree(void* block);
