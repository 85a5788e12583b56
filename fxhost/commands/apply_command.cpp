// fxhost apply: check the input and the output's place, read the image, run
// the effect phase over a copy of it, write the copy. The output is written
// under its partial name and takes its own only when complete, so an error,
// a Ctrl-C or an end on the way leaves no output behind.
#include <cstdio>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "commands/commands.h"
#include "image/image_io.h"
#include "image/output_file.h"
#include "image/wic_io.h"
#include "run/effect_choice.h"
#include "run/effect_module.h"
#include "run/effect_run.h"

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
    StoppableWork stoppable;
    // The cheap checks of both files come first: no module is loaded and
    // nothing read before the output is known to have a place to go.
    CheckInputPath(options.input);
    CheckOutputPath(options.output);
    CheckOutputIsNotInput(options.input, options.output);
    OutputFile output(options.output);
    EffectModule module(ChooseModule(options));
    const EffectExports exports = RequireEffectExports(module);
    WarnAboutParameters(options, module);
    ComSession com;
    ThrowIfStopped();

    Image source = ReadImage(options.input, {options.frame.value_or(1), options.frame.has_value()});
    const EffectSettings settings = ChooseSettings(options, source, module);
    CheckFormatHolds(OutputFormatOf(options.output), source.channels, options.output);
    Image destination = OutputCopy(source, options.output);
    const EffectOutcome outcome = RunEffect(exports, source, destination, settings);
    CheckOutcome(outcome);
    // The source is done with: the encoder may want the memory.
    source = Image();
    if (options.time)
        PrintTime(outcome.applySeconds, settings.rect);
    ThrowIfStopped();
    output.Write(destination, {options.jpegQuality});
    output.Commit();
    return kExitOk;
}
