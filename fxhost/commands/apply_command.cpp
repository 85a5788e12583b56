// fxhost apply: check the input and the output's place, read the image, run
// the effect phase over a copy of it, write the copy. The output is written
// under its partial name and takes its own only when complete, so an error,
// a Ctrl-C or an end on the way leaves no output behind.
#include <cstdio>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "commands/apply_file.h"
#include "commands/commands.h"
#include "image/image_io.h"
#include "image/output_file.h"
#include "image/codecs/wic_io.h"
#include "commands/effect_choice.h"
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

PreparedEffect::PreparedEffect(const ApplyOptions& options)
    : m_module(ChooseModule(options)), m_exports(RequireEffectExports(m_module))
{
    WarnAboutParameters(options, m_module);
}

void ApplyFile(const PreparedEffect& effect, const ApplyOptions& options, const std::wstring& input,
               OutputFile& output, bool showProgress)
{
    // One bar over reading, rendering and writing.
    RunProgress progress(showProgress && ShowsProgress(options));
    Image source = ReadImage(input, {options.frame.value_or(1), options.frame.has_value()});
    progress.Enter(RunStage::Rendering);
    EffectSettings settings = ChooseSettings(options, source, effect.Module());
    settings.showProgress = settings.showProgress && showProgress;
    CheckFormatHolds(OutputFormatOf(output.Path()), source.channels, output.Path());
    Image destination = OutputCopy(source, output.Path());
    const EffectOutcome outcome = RunEffect(effect.Exports(), source, destination, settings);
    CheckOutcome(outcome);
    // The source is done with: the encoder may want the memory.
    source = Image();
    ThrowIfStopped();
    progress.Enter(RunStage::Writing);
    // The output takes the rendered picture: a JPEG encoder gives its rows
    // back as it holds them as coefficients, so the picture is not held twice.
    output.WriteLast(std::move(destination), {options.jpegQuality});
    output.Commit();
    progress.Finish();
    if (options.time)
        PrintTime(outcome.applySeconds, settings.rect);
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
    const PreparedEffect effect(options);
    ThrowIfStopped();
    ApplyFile(effect, options, options.input, output, true);
    return kExitOk;
}
