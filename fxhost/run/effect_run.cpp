// Filling the effect context and timing the render.
#include "run/effect_run.h"

#include <windows.h>

#include <cstring>

#include <fx/host_records.h>
#include <fx/orbfrm40.h>

#include "base/stop_request.h"
#include "run/progress.h"

// A frame over the image's own buffer: nothing is copied, the module reads
// and writes fxhost's pixels directly.
static CFrame FrameOver(Image& image)
{
    return CFrame(image.width, image.height, image.channels, image.channels, (int)image.stride,
                  image.pixels.get());
}

// The background block holds one value per pixel size, each at its own offset.
static void PlaceBackground(FXEffectContext& context, int pixelSize,
                            const std::vector<uint8_t>& background)
{
    if (!background.empty())
        memcpy(context.background + FXBackgroundOffset(pixelSize), background.data(),
               background.size());
}

static void FillContext(FXEffectContext& context, CFrame* source, CFrame* destination,
                        const EffectSettings& settings)
{
    memset(&context, 0, sizeof context);
    context.progress = settings.progress ? settings.progress : &ProgressBar::Callback;
    context.progressSpan = nullptr;
    PlaceBackground(context, FXPixelSize(settings.pixelType), settings.background);
    context.source = source;
    context.destination = destination;
    context.pixelType = settings.pixelType;
    context.left = settings.rect.left;
    context.top = settings.rect.top;
    context.right = settings.rect.right;
    context.bottom = settings.rect.bottom;
    context.privateBlock = nullptr;
}

static double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)(to.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

EffectOutcome RunEffect(const EffectExports& exports, Image& source, Image& destination,
                        const EffectSettings& settings)
{
    CFrame sourceFrame = FrameOver(source);
    CFrame destinationFrame = FrameOver(destination);
    FXEffectContext context;
    FillContext(context, &sourceFrame, &destinationFrame, settings);

    EffectOutcome outcome;
    const char* text = settings.parameterText ? settings.parameterText->c_str() : nullptr;
    if (!exports.begin(&context, text)) {
        exports.end(&context);
        outcome.result = EffectResult::BeginFailed;
        return outcome;
    }
    ProgressBar bar(settings.showProgress);
    LARGE_INTEGER start, stop;
    QueryPerformanceCounter(&start);
    const int applied = exports.apply(&context);
    QueryPerformanceCounter(&stop);
    exports.end(&context);
    // A Ctrl-C during the last row arrives after the module's last callback:
    // it still cancels, so that a cancelled render never writes a file.
    const bool cancelled = StopRequested();
    bar.Finish(applied && !cancelled);
    outcome.applySeconds = Seconds(start, stop);
    outcome.result = cancelled ? EffectResult::Cancelled
                     : applied ? EffectResult::Done
                               : EffectResult::ApplyFailed;
    return outcome;
}
