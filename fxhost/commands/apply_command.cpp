// fxhost apply: read the image, run the effect phase over a copy of it,
// write the copy. Every check comes before the file is written, so an error
// leaves no output behind.
#include <cstdio>

#include "base/host_error.h"
#include "base/text_util.h"
#include "commands/commands.h"
#include "image/file_handle.h"
#include "image/image_io.h"
#include "image/wic_io.h"
#include "run/effect_module.h"
#include "run/effect_run.h"
#include "run/progress.h"
#include "run/registry_list.h"

std::wstring ChooseModule(const ApplyOptions& options)
{
    if (!options.module.empty())
        return options.module;
    if (!options.effect.empty())
        return FindRegisteredModule(options.effect);
    return DefaultModulePath();
}

static int32_t ChoosePixelType(const ApplyOptions& options, const Image& image)
{
    if (!options.pixelType)
        return image.channels;
    if (FXPixelSize(*options.pixelType) != image.channels)
        FailInput("--pixel-type " + std::to_string(*options.pixelType) + " does not fit the " +
                  ChannelsName(image.channels) + " image " + Quoted(options.input));
    return *options.pixelType;
}

static EffectRect ChooseRect(const ApplyOptions& options, const Image& image)
{
    if (!options.rect)
        return EffectRect{0, 0, image.width - 1, image.height - 1};
    const EffectRect& r = *options.rect;
    if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right >= image.width ||
        r.bottom >= image.height)
        FailInput("--rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                  std::to_string(r.right) + "," + std::to_string(r.bottom) +
                  " is not a rectangle inside the " + std::to_string(image.width) + " x " +
                  std::to_string(image.height) + " image (columns 0 to " +
                  std::to_string(image.width - 1) + ", rows 0 to " +
                  std::to_string(image.height - 1) + ")");
    return r;
}

EffectSettings ChooseSettings(const ApplyOptions& options, const Image& image)
{
    EffectSettings settings;
    settings.parameterText = ParameterText(options);
    settings.pixelType = ChoosePixelType(options, image);
    settings.rect = ChooseRect(options, image);
    settings.background = options.background;
    settings.showProgress = !options.quiet;
    if (!settings.background.empty() && settings.background.size() != (size_t)image.channels)
        FailInput("--background gives " + std::to_string(settings.background.size()) +
                  " values; the " + ChannelsName(image.channels) + " image has " +
                  std::to_string(image.channels) + " bytes per pixel");
    return settings;
}

static void PrintTime(double seconds, const EffectRect& rect)
{
    const double pixels =
        ((double)rect.right - rect.left + 1) * ((double)rect.bottom - rect.top + 1);
    const double rate = seconds > 0 ? pixels / seconds / 1e6 : 0;
    fprintf(stderr, "render: %.3f s, %.1f Mpixel/s\n", seconds, rate);
}

static void CheckOutcome(const EffectOutcome& outcome)
{
    switch (outcome.result) {
    case EffectResult::Done:
        return;
    case EffectResult::BeginFailed:
        throw HostError(kExitEffectFailed, "the module's FXBeginEffect failed; nothing written");
    case EffectResult::ApplyFailed:
        throw HostError(kExitEffectFailed, "the effect failed (FXApplyEffect returned 0); "
                                           "nothing written");
    case EffectResult::Cancelled:
        break;
    }
    throw HostError(kExitCancelled, "cancelled; nothing written");
}

int RunApply(const ApplyOptions& options)
{
    const ImageFormat outputFormat = OutputFormatOf(options.output);
    // The output replaces its file as a whole: never let that be the input.
    if (IsSameFile(options.input, options.output))
        FailInput("the OUTPUT " + Quoted(options.output) +
                  " is the INPUT file; choose another "
                  "name, the input is never overwritten");
    EffectModule module(ChooseModule(options));
    const EffectExports exports = RequireEffectExports(module);
    ComSession com;
    WatchForCancel();

    Image source = ReadImage(options.input);
    const EffectSettings settings = ChooseSettings(options, source);
    CheckFormatHolds(outputFormat, source.channels, options.output);
    Image destination = CopyImage(source);
    const EffectOutcome outcome = RunEffect(exports, source, destination, settings);
    CheckOutcome(outcome);
    if (options.time)
        PrintTime(outcome.applySeconds, settings.rect);
    if (CancelRequested())
        CheckOutcome(EffectOutcome{EffectResult::Cancelled, 0});
    WriteImage(options.output, destination);
    return kExitOk;
}
