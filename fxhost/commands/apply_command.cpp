// fxhost apply: check the input and the output's place, read the image,
// render it into a copy and write the copy. The output is written
// under its partial name and takes its own only when complete, so an error,
// a Ctrl-C or an end on the way leaves no output behind.
#include <cstdio>
#include <utility>

#include "base/host_error.h"
#include "base/stop_request.h"
#include "commands/apply_file.h"
#include "commands/commands.h"
#include "commands/effect_choice.h"
#include "commands/exit_note.h"
#include "image/image_io.h"
#include "image/output_file.h"
#include "run/effect_fade.h"
#include "run/effect_module.h"
#include "run/progress.h"
#include "run/render_file.h"

static void PrintTime(double seconds, const EffectRect& rect)
{
    const double pixels =
        ((double)rect.right - rect.left + 1) * ((double)rect.bottom - rect.top + 1);
    const double rate = seconds > 0 ? pixels / seconds / 1e6 : 0;
    fprintf(stderr, "render: %.3f s, %.1f Mpixel/s\n", seconds, rate);
}

PreparedEffect::PreparedEffect(const ApplyOptions& options)
    : m_module(ChooseModule(options)), m_exports(RequireEffectExports(m_module)), m_options(options)
{
    WarnAboutParameters(options, m_module);
}

const std::optional<std::string>& PreparedEffect::ParameterText() const
{
    if (!m_parameterText)
        m_parameterText = ChooseParameterText(m_options, m_module);
    return *m_parameterText;
}

void ApplyFile(const PreparedEffect& effect, const ApplyOptions& options, const std::wstring& input,
               OutputFile& output, bool showProgress)
{
    // One bar over reading, rendering and writing.
    RunProgress progress(showProgress && ShowsProgress(options));
    Image source = ReadImage(input, {options.frame.value_or(1), options.frame.has_value()});
    progress.Enter(RunStage::Rendering);
    EffectSettings settings = ChooseSettings(options, source, effect.ParameterText());
    settings.showProgress = settings.showProgress && showProgress;
    EffectFade fade;
    fade.opacity = options.opacity;
    if (options.mask)
        fade.mask = ReadMaskWeights(*options.mask, input, source.width, source.height);
    // The source is read for this output alone: it goes before the write.
    const EffectOutcome outcome = RenderFile(
        effect.Exports(), source, SourceAfterRender::Free, settings, output, {options.jpegQuality},
        [&] { progress.Enter(RunStage::Writing); }, std::move(fade));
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
    if (options.mask)
        CheckMaskPath(*options.mask);
    OutputFile output(options.output, options.input);
    const PreparedEffect effect(options);
    ThrowIfStopped();
    ApplyFile(effect, options, options.input, output, true);
    // The output is in place: unloading the module and COM may not hold
    // the run up.
    EndWithinGrace(kExitOk);
    return kExitOk;
}
