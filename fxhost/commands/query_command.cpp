// fxhost query: which exports a module has, and what FXQuery answers.
#include <cstdio>

#include "base/text_util.h"
#include "commands/commands.h"
#include "run/effect_module.h"

// Written into the answer before each query, to tell whether the module wrote it.
static const int kUntouched = 0x7FFFFFFF;
// The query codes shown.
static const int kFirstCode = 0, kLastCode = 3;

static void PrintExports(const EffectModule& module)
{
    printf("exports:\n");
    for (const char* name : FXExportNames)
        printf("  %-18s %s\n", name, module.Find(name) ? "yes" : "missing");
}

static void PrintQueryAnswers(const EffectModule& module)
{
    printf("FXQuery:\n");
    auto query = (FXQueryFn)module.Find("FXQuery");
    if (!query) {
        printf("  not exported\n");
        return;
    }
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        int answer = kUntouched;
        const int result = query(code, 0, &answer);
        if (answer == kUntouched)
            printf("  code %d: returns %d, not answered\n", code, result);
        else
            printf("  code %d: returns %d, answer %d\n", code, result, answer);
    }
}

int RunQuery(const QueryOptions& options)
{
    EffectModule module(options.module.empty() ? DefaultModulePath() : options.module);
    printf("module %s\n", Utf8(module.Path()).c_str());
    PrintExports(module);
    PrintQueryAnswers(module);
    return 0;
}
