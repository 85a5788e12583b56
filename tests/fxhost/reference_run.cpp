// One effect phase in-process over frames of the frame library.
#include "reference_run.h"

#include <windows.h>

#include <cstring>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#include "module_library.h"

namespace
{

// Renders a picture by calling a module's effect exports directly, without fxhost. ReferenceRun
// wraps two copies of the source in frames, fills the context and hands it to RunPhase, which
// makes the three calls in order. GoOn serves as the progress callback and returns 0 each time.
int __cdecl GoOn(int, int, int)
{
    return 0;
}

int RunPhase(const ModuleLibrary& module, FXEffectContext* context, const char* text)
{
    auto begin = module.Export<FXBeginEffectFn>("FXBeginEffect");
    auto apply = module.Export<FXApplyEffectFn>("FXApplyEffect");
    auto end = module.Export<FXEndEffectFn>("FXEndEffect");
    if (!begin || !apply || !end)
        return 0;
    const int begun = begin(context, text);
    const int applied = begun && apply(context);
    // FXEndEffect stands first so that it runs even after a failure. If begin returns 0, apply is
    // skipped, end is still called and the result is 0.
    return end(context) && applied;
}

} // namespace

Picture ReferenceRun(const std::wstring& modulePath, const Picture& source,
                     const ReferenceSettings& settings)
{
    const ModuleLibrary module(modulePath);
    if (!module.Loaded())
        return Picture();
    Picture input = source;
    // Pixels the effect does not write keep the source's values.
    Picture output = source;
    const int size = source.channels;
    // The frames get pointers into the pictures' pixels, so these vectors must not be resized
    // while the module runs.
    CFrame sourceFrame(source.width, source.height, size, size, source.width * size,
                       input.pixels.data());
    CFrame destinationFrame(source.width, source.height, size, size, source.width * size,
                            output.pixels.data());
    FXEffectContext context;
    // Clearing comes before the background copy, so bytes the settings leave out stay zero.
    memset(&context, 0, sizeof context);
    context.progress = GoOn;
    memcpy(context.background + FXBackgroundOffset(size), settings.background.data(),
           settings.background.size());
    context.source = &sourceFrame;
    context.destination = &destinationFrame;
    context.pixelType = settings.pixelType;
    context.left = settings.left;
    context.top = settings.top;
    context.right = settings.right;
    context.bottom = settings.bottom;
    const int ok = RunPhase(module, &context, settings.parameterText);
    return ok ? output : Picture();
}
