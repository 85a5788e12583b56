// fxhost apply: read the image, run the effect phase over a copy of it,
// write the copy. Every check comes before the file is written, so an error
// leaves no output behind.
#include <cstdio>

#include "base/host_error.h"
#include "commands/commands.h"
#include "image/image_io.h"
#include "image/wic_io.h"
#include "run/effect_choice.h"
#include "run/effect_module.h"
#include "run/effect_run.h"
#include "run/progress.h"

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
    CheckOutputIsNotInput(options.input, options.output);
    EffectModule module(ChooseModule(options));
    const EffectExports exports = RequireEffectExports(module);
    ComSession com;
    WatchForCancel();

    Image source = ReadImage(options.input, {options.frame.value_or(1), options.frame.has_value()});
    const EffectSettings settings = ChooseSettings(options, source, module);
    CheckFormatHolds(outputFormat, source.channels, options.output);
    Image destination = OutputCopy(source, options.output);
    const EffectOutcome outcome = RunEffect(exports, source, destination, settings);
    CheckOutcome(outcome);
    if (options.time)
        PrintTime(outcome.applySeconds, settings.rect);
    if (CancelRequested())
        CheckOutcome(EffectOutcome{EffectResult::Cancelled, 0});
    WriteImage(options.output, destination, {options.jpegQuality});
    return kExitOk;
}
