// The effect phase run inside the test program, as a host runs it, to tell
// what fxhost's output must be: the module loaded with LoadLibrary, frames
// of the frame library over a copy of the picture, FXBeginEffect,
// FXApplyEffect and FXEndEffect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_images.h"

struct ReferenceSettings {
    const char* parameterText = nullptr; // null: no text, the module's defaults
    int pixelType = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive
    std::vector<uint8_t> background;              // one byte per pixel byte; empty for zeros
};

// The destination after the effect phase, starting from a copy of the
// source; a picture of width 0 when the module cannot be loaded or one of
// the three exports returns 0.
Picture ReferenceRun(const std::wstring& modulePath, const Picture& source,
                     const ReferenceSettings& settings);
