// Parsing of fxhost edit's options.
#include "base/host_error.h"
#include "base/text_util.h"
#include "cli/arg_cursor.h"
#include "cli/options.h"

// Turns the arguments of the edit command into an EditOptions. ParseEditOptions steps an ArgCursor
// through them, gathers the file names and passes the rest to EditValueOption, which fetches each
// value from the same cursor and stores it, converted where needed. A refused value leaves through
// FailInput as a usage error, so no half-filled options are returned.
static int32_t SplitValue(const std::wstring& text)
{
    int32_t percent;
    // percent is set only when ParseInt32 succeeds, so the parse has to come before the range
    // tests.
    if (!ParseInt32(text, &percent) || percent < 0 || percent > 100)
        FailInput("--split takes a percentage of the preview's width from 0 to 100, not '" +
                  Utf8(text) + "'");
    return percent;
}

// "100" shows actual pixels, "fit" the whole picture.
static bool ZoomValue(const std::wstring& text)
{
    if (text != L"100" && text != L"fit")
        FailInput("--zoom takes 100 or fit, not '" + Utf8(text) + "'");
    return text == L"100";
}

static PicturePoint CenterValue(const std::wstring& text)
{
    const std::vector<std::wstring> pieces = SplitCommas(text);
    PicturePoint point;
    // The count is tested first because pieces[1] exists only with a comma: "10,20" gives x 10 and
    // y 20, "10" stops here. The picture's size is not consulted.
    if (pieces.size() != 2 || !ParseInt32(pieces[0], &point.x) ||
        !ParseInt32(pieces[1], &point.y) || point.x < 0 || point.y < 0)
        FailInput("--center takes two whole numbers X,Y of the picture, not '" + Utf8(text) + "'");
    return point;
}

// Options with a value; false when the argument is none of them.
static bool EditValueOption(const std::wstring& arg, ArgCursor& cursor, EditOptions& options)
{
    // Value may consume the next argument, so it is called only once the name has matched. A
    // repeated option overwrites the earlier value.
    if (arg == L"--module")
        options.apply.module = cursor.Value();
    else if (arg == L"--params")
        options.apply.params = cursor.Value();
    else if (arg == L"--rect")
        options.apply.rect = RectValue(cursor.Value());
    else if (arg == L"--frame")
        options.apply.frame = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--jpeg-quality")
        options.apply.jpegQuality = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--screenshot")
        options.screenshot = cursor.Value();
    else if (arg == L"--split")
        options.splitPercent = SplitValue(cursor.Value());
    else if (arg == L"--zoom")
        options.actualSize = ZoomValue(cursor.Value());
    else if (arg == L"--center")
        options.center = CenterValue(cursor.Value());
    else
        return false;
    return true;
}

EditOptions ParseEditOptions(const std::vector<std::wstring>& args)
{
    EditOptions options;
    std::vector<std::wstring> files;
    bool optionsEnded = false;
    ArgCursor cursor(args, 0, "edit");
    while (!cursor.Done()) {
        const std::wstring& arg = cursor.Next();
        // Raw is used because Next cuts "--a=b" to "--a", which would spoil a file name after
        // "--". A lone "-" or an empty argument also counts as a file.
        if (optionsEnded || cursor.Raw().size() < 2 || cursor.Raw()[0] != L'-')
            files.push_back(cursor.Raw());
        else if (arg == L"--")
            optionsEnded = true;
        else if (!EditValueOption(arg, cursor, options))
            FailInput("unknown option '" + Utf8(arg) + "' of edit (see fxhost edit --help)");
    }
    if (files.empty() || files.size() > 2)
        FailInput("edit needs an INPUT file and takes at most one OUTPUT (see fxhost edit --help)");
    // Runs before input and output are filled in, so it sees only what the options set.
    CheckFileOptions(options.apply);
    options.apply.input = files[0];
    if (files.size() == 2)
        options.apply.output = files[1];
    return options;
}
