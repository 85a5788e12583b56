// Texts of the module's string table: loading an entry, and formatting one
// into a new block.
#pragma once

// Loads string-table entry id into the buffer (made empty first); the number
// of characters copied, 0 when the entry is missing or empty.
int LoadStringResource(unsigned id, char* buffer, int capacity);
// A new BlockAlloc text of capacity bytes: entry id formatted with the
// 32-bit values that follow; null when the entry is missing or empty or the
// memory cannot be had. The caller owns the text and chooses a capacity the
// formatted text fits in.
char* FormatStringResource(int capacity, unsigned id, ...);
