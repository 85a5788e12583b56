// Loading the built module and finding the exports a host calls.
#include "ripple_module.h"

#include <string>

// Loads the module through a ModuleLibrary held in an optional, looks up its exports, and releases
// it again. A failed load or a missing export is recorded as a fault and returns false; after a
// missing export the library stays held until Unload.
bool RippleModule::Load(PartResult& result)
{
    library_.emplace();
    handle = library_->handle();
    if (!handle) {
        result.Fault(std::string("cannot load ") + kModuleFile + " (error " +
                     std::to_string(library_->LoadError()) + ")");
        return false;
    }
    query = library_->Export<FXQueryFn>("FXQuery");
    beginEffect = library_->Export<FXBeginEffectFn>("FXBeginEffect");
    applyEffect = library_->Export<FXApplyEffectFn>("FXApplyEffect");
    endEffect = library_->Export<FXEndEffectFn>("FXEndEffect");
    beginParms = library_->Export<FXBeginParmsFn>("FXBeginParms");
    endParms = library_->Export<FXEndParmsFn>("FXEndParms");
    getParms = library_->Export<FXGetParmsFn>("FXGetParms");
    registerServer = library_->Export<FXRegisterServerFn>("DllRegisterServer");
    if (!query || !beginEffect || !applyEffect || !endEffect || !beginParms || !endParms ||
        !getParms || !registerServer) {
        result.Fault(std::string(kModuleFile) + " lacks an export");
        return false;
    }
    return true;
}

bool RippleModule::Unload()
{
    if (!library_)
        return true;
    library_->Free();
    // Asked after Free but before reset, because the answer comes from the object that reset
    // destroys. False means the module is still in the process.
    const bool gone = !library_->StillLoaded();
    library_.reset();
    handle = nullptr;
    return gone;
}
