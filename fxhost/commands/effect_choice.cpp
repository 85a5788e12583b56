// The module and the render settings that apply's and edit's options choose.
#include "commands/effect_choice.h"

#include <cstdio>

#include <fx/host_records.h>

#include "base/host_error.h"
#include "base/text_util.h"
#include "cli/parameter_check.h"
#include "run/effect_module.h"
#include "run/module_defaults.h"
#include "run/progress.h"
#include "run/registry/registry_list.h"

// Turns the command-line options into a module path and into render settings that fit the image.
// The module comes first, since the parameter text may need its defaults; ChooseSettings then
// joins that text with the pixel type, rectangle, background and progress choice. A value that
// does not fit the image ends in FailInput, so no settings are returned for it.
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
    // The type's pixel size must equal the image's channel count: the image is not converted to
    // suit the option.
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
    // Right and bottom are inclusive: an 800 x 600 image allows 0,0,799,599 and refuses a right
    // edge of 800. Equal left and right make a rectangle one column wide.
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

bool ShowsProgress(const ApplyOptions& options)
{
    return !options.quiet && (options.progress || StderrIsTerminal());
}

std::optional<std::string> ChooseParameterText(const ApplyOptions& options,
                                               const EffectModule& module)
{
    // The defaults go in as a function, so the module is asked for them only if ParameterText
    // calls it.
    return ParameterText(options, [&module] { return ModuleDefaultText(module); });
}

EffectSettings ChooseSettings(const ApplyOptions& options, const Image& image,
                              const std::optional<std::string>& parameterText)
{
    EffectSettings settings;
    settings.parameterText = parameterText;
    settings.pixelType = ChoosePixelType(options, image);
    settings.rect = ChooseRect(options, image);
    settings.background = options.background;
    settings.showProgress = ShowsProgress(options);
    // An empty background passes unchecked; otherwise it needs one value per channel, so 3 for a
    // 3-channel image.
    if (!settings.background.empty() && settings.background.size() != (size_t)image.channels)
        FailInput("--background gives " + std::to_string(settings.background.size()) +
                  " values; the " + ChannelsName(image.channels) + " image has " +
                  std::to_string(image.channels) + " bytes per pixel");
    return settings;
}

void WarnAboutParameters(const ApplyOptions& options, const EffectModule& module)
{
    if (options.quiet)
        return;
    // Gives no reading when the module returns none; otherwise PlainReading decides what the
    // warnings get to compare.
    const ModuleReading reading = [&module](const std::string& text) {
        const std::optional<std::string> read = ModuleReadingOf(module, text);
        return read ? PlainReading(*read) : std::nullopt;
    };
    for (const std::string& warning : ParameterWarnings(options, reading))
        fprintf(stderr, "fxhost: warning: %s\n", warning.c_str());
}
