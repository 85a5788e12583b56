// Parsing of fxhost edit's options.
#include "base/host_error.h"
#include "base/text_util.h"
#include "cli/options.h"

// Options with a value; false when the argument is none of them.
static bool EditValueOption(const std::wstring& arg, const std::vector<std::wstring>& args,
                            size_t& next, EditOptions& options)
{
    if (arg != L"--module" && arg != L"--params" && arg != L"--rect" && arg != L"--screenshot")
        return false;
    if (next >= args.size())
        FailInput("option " + Utf8(arg) + " needs a value (see fxhost --help)");
    const std::wstring& value = args[next++];
    if (arg == L"--module")
        options.apply.module = value;
    else if (arg == L"--params")
        options.apply.params = value;
    else if (arg == L"--rect")
        options.apply.rect = RectValue(value);
    else
        options.screenshot = value;
    return true;
}

EditOptions ParseEditOptions(const std::vector<std::wstring>& args)
{
    EditOptions options;
    std::vector<std::wstring> files;
    bool optionsEnded = false;
    for (size_t next = 0; next < args.size();) {
        const std::wstring& arg = args[next++];
        if (optionsEnded || arg.size() < 2 || arg[0] != L'-')
            files.push_back(arg);
        else if (arg == L"--")
            optionsEnded = true;
        else if (!EditValueOption(arg, args, next, options))
            FailInput("unknown option '" + Utf8(arg) + "' of edit (see fxhost --help)");
    }
    if (files.empty() || files.size() > 2)
        FailInput("edit needs an INPUT file and takes at most one OUTPUT (see fxhost --help)");
    options.apply.input = files[0];
    if (files.size() == 2)
        options.apply.output = files[1];
    return options;
}
