// The render of one picture into a copy, and the copy's write.
#include "run/render_file.h"

#include "base/host_error.h"
#include "base/stop_request.h"

// The outcome as an error, unless the render was done.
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
    // Shares the throw below with any value the cases do not list, so only Done returns normally.
    case EffectResult::Cancelled:
        break;
    }
    throw HostError(kExitCancelled, "cancelled; nothing written");
}

EffectOutcome RenderFile(const EffectExports& exports, Image& source, SourceAfterRender after,
                         const EffectSettings& settings, OutputFile& output,
                         const WriteOptions& options, const std::function<void()>& beforeWrite,
                         EffectFade fade)
{
    // Comes before the copy and the render, so a channel count refused here costs neither.
    output.CheckHolds(source.channels);
    Image destination = OutputCopy(source, output.Path());
    const EffectOutcome outcome = RunEffect(exports, source, destination, settings);
    CheckOutcome(outcome);
    FadeRender(source, destination, fade);
    // The parameter is held by value, so without this reset its contents would live through the
    // whole write, until the function returns.
    fade = EffectFade();
    if (after == SourceAfterRender::Free)
        source = Image();
    // Catches a stop requested after the outcome was settled, such as during the fade.
    ThrowIfStopped();
    if (beforeWrite)
        beforeWrite();
    // Moved from here on, so destination must not be read again; a throw here skips Commit.
    output.WriteLast(std::move(destination), options);
    output.Commit();
    return outcome;
}
