// fxhost list: the effects registered in the registry.
#include <cstdio>

#include "base/text_util.h"
#include "commands/commands.h"
#include "run/registry_list.h"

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
    if (effects.empty())
        printf("no effects are registered\n");
    for (const RegisteredEffect& effect : effects)
        PrintEffect(effect);
    return 0;
}
