// The built module as the stress parts use it: loaded as a host loads it,
// with every export a host calls found, the failure to load or to find one
// recorded as a fault of the part.
#pragma once

#include <optional>

#include <fx/module_exports.h>

#include "module_library.h"
#include "part_result.h"

struct RippleModule {
    HMODULE handle = nullptr;
    FXQueryFn query = nullptr;
    FXBeginEffectFn beginEffect = nullptr;
    FXApplyEffectFn applyEffect = nullptr;
    FXEndEffectFn endEffect = nullptr;
    FXBeginParmsFn beginParms = nullptr;
    FXEndParmsFn endParms = nullptr;
    FXGetParmsFn getParms = nullptr;
    FXRegisterServerFn registerServer = nullptr;

    // Loads the module from beside this program and finds all exports; false
    // (with the reason recorded as a fault) when it cannot.
    bool Load(PartResult& result);
    // Frees the module; true when it is gone from the process afterwards.
    bool Unload();

  private:
    std::optional<ModuleLibrary> library_;
};
