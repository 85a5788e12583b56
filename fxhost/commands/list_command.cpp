// fxhost list: the effects registered in the registry, and what its rows mean.
#include <cstdio>

#include <fx/registry_layout.h>

#include "base/text_util.h"
#include "commands/commands.h"
#include "run/registry/registry_list.h"

// Prints the registered effects as blocks of text, one per effect, followed by a legend that
// explains the rows. RunList reads the whole list first and hands each entry to PrintEffect, which
// leaves out the effect row when the entry has no number. Names are converted to UTF-8 on the way
// out.
static void PrintEffect(const RegisteredEffect& effect)
{
    printf("%s\n", effect.menuEntry.empty() ? "(no menu entry)" : Utf8(effect.menuEntry).c_str());
    printf("    name      %s\n", Utf8(effect.name).c_str());
    printf("    category  %s\n", Utf8(effect.category).c_str());
    printf("    module    %s\n", Utf8(effect.modulePath).c_str());
    if (!effect.number.empty())
        printf("    effect    %s\n", Utf8(effect.number).c_str());
}

int RunList()
{
    const std::vector<RegisteredEffect> effects = ReadRegisteredEffects();
    // An empty list is no failure: it prints a hint in place of the legend and still returns 0.
    if (effects.empty()) {
        printf("no effects are registered; \"fxhost register [MODULE]\" registers a module\n"
               "(by default CircularRipple.dll beside fxhost.exe)\n");
        return 0;
    }
    for (const RegisteredEffect& effect : effects)
        PrintEffect(effect);
    printf("\n"
           "Each effect: its menu entry (Category>Name), the name and category it was\n"
           "registered with, the module file hosts load for it and, as \"effect N\", its\n"
           "numbered key HKEY_LOCAL_MACHINE\\%s\\N.\n",
           FX_REGISTRY_EFFECT_ROOT);
    return 0;
}
