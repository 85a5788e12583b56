// fxhost register and fxhost unregister: a module's registration for hosts,
// made and taken back, with one line for each effect touched.
#include <cstdio>

#include "base/text_util.h"
#include "commands/commands.h"
#include "run/registry/registration.h"

// "Distortion>Circular Ripple (effect 3)", as far as the effect has both.
static std::string EffectText(const RegisteredEffect& effect)
{
    std::string text = effect.menuEntry.empty() ? "(no menu entry)" : Utf8(effect.menuEntry);
    if (!effect.number.empty())
        text += " (effect " + Utf8(effect.number) + ")";
    return text;
}

int RunRegister(const RegistrationOptions& options)
{
    const Registration registration = RegisterModule(options.module);
    for (const RegisteredEffect& effect : registration.effects)
        printf("registered %s for %s\n", EffectText(effect).c_str(),
               Utf8(effect.modulePath).c_str());
    return 0;
}

int RunUnregister(const RegistrationOptions& options)
{
    const Registration removed = UnregisterModule(options.module);
    if (removed.effects.empty())
        printf("nothing registered names %s; nothing removed\n", Utf8(removed.moduleFile).c_str());
    for (const RegisteredEffect& effect : removed.effects)
        printf("removed %s of %s\n", EffectText(effect).c_str(), Utf8(effect.modulePath).c_str());
    return 0;
}
