// Records the host owns and passes to the module by pointer, with their fixed
// 32-bit layouts, and the progress protocol between the engine and the host.
#pragma once

#include <cstddef>
#include <cstdint>

class CFrame;

// Host's progress callback: (position, range, flag), non-zero asks the module to stop.
typedef int (*FXProgressCallback)(int position, int range, int flag);

// Maps the engine's progress into a part of the host's own progress scale.
struct FXProgressSpan {
    int32_t start;  // host's value for no work done
    int32_t end;    // host's value for all work done
    int32_t range;  // passed to the callback in place of the engine's total
};

// Byte offsets of the background values inside the 44-byte background block;
// each value is copied byte for byte into a destination pixel.
enum {
    kBackgroundBlockSize = 44,
    kBackground1Offset = 4,   // 1-byte pixels
    kBackground3Offset = 8,   // 3-byte pixels, bytes 8 to 10
    kBackground4Offset = 14,  // 4-byte pixels, bytes 14 to 17 (unaligned: copy, never cast)
};

// One effect phase (FXBeginEffect, FXApplyEffect, FXEndEffect). The module
// writes only the private-block slot.
struct FXEffectContext {
    uint8_t hostData0[4];
    FXProgressCallback progress;      // 4
    FXProgressSpan* progressSpan;     // 8, null for none
    uint8_t hostData12[20];
    uint8_t background[kBackgroundBlockSize];  // 32
    uint8_t hostData76[44];
    CFrame* source;                   // 120
    CFrame* destination;              // 124
    uint8_t hostData128[12];
    int32_t pixelType;                // 140: 0 and 1 one byte, 3 three bytes, 4 four bytes
    uint8_t hostData144[24];
    int32_t left;                     // 168, inclusive
    int32_t top;                      // 172, inclusive
    int32_t right;                    // 176, inclusive
    int32_t bottom;                   // 180, inclusive
    void* privateBlock;               // 184: the module's RippleParms of the phase
};

// One parameter phase (FXBeginParms, FXGetParms, FXEndParms). The module
// writes only the parameters slot.
struct FXParmsContext {
    uint8_t hostData0[4];
    void* parentWindow;               // 4: HWND the dialog is created in
    uint8_t hostData8[108];
    void* parameters;                 // 116: the RippleParms the dialog edits
    uint8_t hostData120[4];
    char faceName[32];                // 124: host's dialog font face, zero-terminated ANSI
    uint16_t pointSize;               // 156: host's dialog font size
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
static_assert(offsetof(FXParmsContext, parentWindow) == 4, "");
static_assert(offsetof(FXParmsContext, parameters) == 116, "");
static_assert(offsetof(FXParmsContext, faceName) == 124, "");
static_assert(offsetof(FXParmsContext, pointSize) == 156, "");
static_assert(sizeof(FXProgressSpan) == 12, "");

// Forwards the engine's progress (done rows of total) to the host's callback,
// mapped through the context's progress span when there is one, and returns
// the callback's answer. The span arithmetic is signed 32-bit and wraps.
int ReportProgress(FXEffectContext* context, int done, int total, int flag);
