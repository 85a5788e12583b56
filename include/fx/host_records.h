// Records the host owns and passes to an effect module by pointer, with
// their fixed 32-bit layouts, the progress callback and the pixel types.
// Host and module are built apart, so every offset here is part of the
// contract and is checked below.
#pragma once

#include <cstddef>
#include <cstdint>

class CFrame;

// Host's progress callback: (position, range, flag); a non-zero answer asks
// the module to stop.
typedef int (*FXProgressCallback)(int position, int range, int flag);

// Maps the module's progress into a part of the host's own progress scale.
struct FXProgressSpan {
    int32_t start; // host's value for no work done
    int32_t end;   // host's value for all work done
    int32_t range; // passed to the callback in place of the module's total
};

// Pixel types of FXEffectContext::pixelType. Any other value (2 among them)
// is a type the module does not render.
enum {
    FX_PIXEL_GREY = 0,  // one byte per pixel
    FX_PIXEL_GREY1 = 1, // one byte per pixel, as 0
    FX_PIXEL_RGB = 3,   // three bytes per pixel
    FX_PIXEL_RGBA = 4,  // four bytes per pixel
};

// Bytes per pixel of a pixel type: 1, 3 or 4, or 0 for a type that is not
// rendered.
inline int FXPixelSize(int32_t pixelType)
{
    switch (pixelType) {
    case FX_PIXEL_GREY:
    case FX_PIXEL_GREY1:
        return 1;
    case FX_PIXEL_RGB:
        return 3;
    case FX_PIXEL_RGBA:
        return 4;
    default:
        return 0;
    }
}

// The background block: 44 bytes copied whole by the module, holding one
// value per pixel size at its own offset. Each value is copied byte for byte
// into a destination pixel; the other bytes are never interpreted.
enum {
    FX_BACKGROUND_BLOCK_SIZE = 44,
    FX_BACKGROUND1_OFFSET = 4,  // 1-byte pixels
    FX_BACKGROUND3_OFFSET = 8,  // 3-byte pixels, bytes 8 to 10
    FX_BACKGROUND4_OFFSET = 14, // 4-byte pixels, bytes 14 to 17 (unaligned: copy, never cast)
};

// Offset inside the background block of the value for pixels of this many
// bytes (1, 3 or 4).
inline int FXBackgroundOffset(int pixelSize)
{
    return pixelSize == 1   ? FX_BACKGROUND1_OFFSET
           : pixelSize == 3 ? FX_BACKGROUND3_OFFSET
                            : FX_BACKGROUND4_OFFSET;
}

// One effect phase (FXBeginEffect, FXApplyEffect, FXEndEffect). The module
// writes only the private-block slot; the host-data stretches are the host's.
struct FXEffectContext {
    uint8_t hostData0[4];
    FXProgressCallback progress;  // 4
    FXProgressSpan* progressSpan; // 8, null for none
    uint8_t hostData12[20];
    uint8_t background[FX_BACKGROUND_BLOCK_SIZE]; // 32
    uint8_t hostData76[44];
    CFrame* source;      // 120
    CFrame* destination; // 124
    uint8_t hostData128[12];
    int32_t pixelType; // 140: FX_PIXEL_*
    uint8_t hostData144[24];
    int32_t left;       // 168, inclusive
    int32_t top;        // 172, inclusive
    int32_t right;      // 176, inclusive
    int32_t bottom;     // 180, inclusive
    void* privateBlock; // 184: the module's own; null before the first FXBeginEffect
};

// One parameter phase (FXBeginParms, FXGetParms, FXEndParms). The module
// writes only the parameters slot and keeps a pointer to the record until
// FXEndParms, so the host must not move or free it in between.
struct FXParmsContext {
    uint8_t hostData0[4];
    void* parentWindow; // 4: HWND the dialog is created in
    uint8_t hostData8[108];
    void* parameters; // 116: the module's own parameter record
    uint8_t hostData120[4];
    char faceName[32];  // 124: host's dialog font face, zero-terminated ANSI
    uint16_t pointSize; // 156: host's dialog font size
};

static_assert(sizeof(void*) == 4, "the host records are 32-bit layouts");
static_assert(offsetof(FXEffectContext, progress) == 4, "");
static_assert(offsetof(FXEffectContext, progressSpan) == 8, "");
static_assert(offsetof(FXEffectContext, background) == 32, "");
static_assert(offsetof(FXEffectContext, source) == 120, "");
static_assert(offsetof(FXEffectContext, destination) == 124, "");
static_assert(offsetof(FXEffectContext, pixelType) == 140, "");
static_assert(offsetof(FXEffectContext, left) == 168, "");
static_assert(offsetof(FXEffectContext, top) == 172, "");
static_assert(offsetof(FXEffectContext, right) == 176, "");
static_assert(offsetof(FXEffectContext, bottom) == 180, "");
static_assert(offsetof(FXEffectContext, privateBlock) == 184, "");
static_assert(sizeof(FXEffectContext) == 188, "");
static_assert(offsetof(FXEffectContext, background) + FX_BACKGROUND1_OFFSET == 36, "");
static_assert(offsetof(FXEffectContext, background) + FX_BACKGROUND3_OFFSET == 40, "");
static_assert(offsetof(FXEffectContext, background) + FX_BACKGROUND4_OFFSET == 46, "");
static_assert(offsetof(FXParmsContext, parentWindow) == 4, "");
static_assert(offsetof(FXParmsContext, parameters) == 116, "");
static_assert(offsetof(FXParmsContext, faceName) == 124, "");
static_assert(offsetof(FXParmsContext, pointSize) == 156, "");
static_assert(sizeof(FXProgressSpan) == 12, "");
