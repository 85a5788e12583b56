// fxhost register and fxhost unregister: a module's registration for hosts,
// made and taken back, with one line for each effect touched.
#include <cstdio>

#include "base/text_util.h"
#include "commands/commands.h"
#include "run/registry/registration.h"

// "Distortion>Circular Ripple (effect 3)", as far as the effect has both.
static std::string EffectText(const RegisteredEffect& effect)
{
    // The two parts are independent: an effect with number 3 but no menu entry gives "(no menu
    // entry) (effect 3)".
    std::string text = effect.menuEntry.empty() ? "(no menu entry)" : Utf8(effect.menuEntry);
    if (!effect.number.empty())
        text += " (effect " + Utf8(effect.number) + ")";
    return text;
}

int RunRegister(const RegistrationOptions& options)
{
    const Registration registration = RegisterModule(options.module);
    for (size_t i = 0; i < registration.effects.size(); ++i) {
        const RegisteredEffect& effect = registration.effects[i];
        // The two lists run in parallel: replacedPaths needs an entry for each effect, empty when
        // nothing was replaced.
        const std::wstring& replaced = registration.replacedPaths[i];
        // The joined text is a temporary that lives until printf returns, so its c_str() must not
        // be kept in a variable beforehand.
        printf("registered %s for %s%s\n", EffectText(effect).c_str(),
               Utf8(effect.modulePath).c_str(),
               replaced.empty() ? "" : (", in place of " + Utf8(replaced)).c_str());
    }
    // These are warnings only: the registration has already been made, and the command still
    // returns 0.
    for (const std::wstring& dll : registration.missingBeside)
        fprintf(stderr,
                "fxhost: warning: %s does not load from its folder: %s is neither beside it nor "
                "in the system folder, so hosts cannot load it there\n",
                Quoted(options.module.empty() ? registration.moduleFile : options.module).c_str(),
                Utf8(dll).c_str());
    return 0;
}

int RunUnregister(const RegistrationOptions& options)
{
    const Registration removed = UnregisterModule(options.module);
    // Finding nothing to remove also counts as success, so a repeated unregister returns 0.
    if (removed.effects.empty())
        printf("nothing registered names %s; nothing removed\n", Utf8(removed.moduleFile).c_str());
    for (const RegisteredEffect& effect : removed.effects)
        printf("removed %s of %s\n", EffectText(effect).c_str(), Utf8(effect.modulePath).c_str());
    return 0;
}
