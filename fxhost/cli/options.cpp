// Parsing of fxhost's command line into the options of its commands.
#include "cli/options.h"

#include "base/host_error.h"
#include "base/text_util.h"
#include "cli/arg_cursor.h"
#include "cli/parameter_fields.h"
#include "image/formats.h"

// Turns the arguments after the program name into a CommandLine, or throws a usage error through
// FailInput at the first problem. ParseCommandLine looks for help and version requests first, then
// finds the command and lets its parser walk the arguments with an ArgCursor. Single values are
// checked as they are read, while rules that span several options or the number of files wait
// until all arguments are in. ParameterText is called separately, later, to turn the parsed effect
// options into the module's parameter text. Several helpers, this one included, are shared with
// edit's parser.
int32_t IntOptionValue(const std::wstring& option, const std::wstring& text)
{
    int32_t value;
    if (!ParseInt32(text, &value))
        FailInput("option " + Utf8(option) + " takes a 32-bit whole number, not '" + Utf8(text) +
                  "'");
    return value;
}

EffectRect RectValue(const std::wstring& text)
{
    // The count is tested first, so the indexing that follows stays in range. Only the form is
    // checked here: "0,0,9,9" gives a rectangle 10 pixels wide and high, as the edges are
    // inclusive, while the order of the edges and the image's size play no part.
    const std::vector<std::wstring> pieces = SplitCommas(text);
    int32_t v[4];
    if (pieces.size() != 4 || !ParseInt32(pieces[0], &v[0]) || !ParseInt32(pieces[1], &v[1]) ||
        !ParseInt32(pieces[2], &v[2]) || !ParseInt32(pieces[3], &v[3]))
        FailInput("--rect takes four whole numbers L,T,R,B, not '" + Utf8(text) + "'");
    return EffectRect{v[0], v[1], v[2], v[3]};
}

static std::vector<uint8_t> BackgroundValue(const std::wstring& text)
{
    std::vector<uint8_t> bytes;
    for (const std::wstring& piece : SplitCommas(text)) {
        int32_t value;
        // The value is read only after ParseInt32 succeeded, which the order of the tests ensures.
        // The size test comes before the append, so four values pass and a fifth fails. The range
        // test makes the cast to a byte lossless.
        if (!ParseInt32(piece, &value) || value < 0 || value > 255 || bytes.size() == 4)
            FailInput("--background takes 1, 3 or 4 byte values 0 to 255 separated by commas, "
                      "not '" +
                      Utf8(text) + "'");
        bytes.push_back((uint8_t)value);
    }
    return bytes;
}

static int32_t OpacityValue(const std::wstring& text)
{
    int32_t percent;
    // Both ends are valid: 0 keeps none of the effect and 100 all of it.
    if (!ParseInt32(text, &percent) || percent < 0 || percent > 100)
        FailInput("--opacity takes a percentage of the effect from 0 to 100, not '" + Utf8(text) +
                  "'");
    return percent;
}

static std::wstring MaskValue(const std::wstring& text)
{
    // The mask is held in an optional, so an empty text would count as a given mask without naming
    // a file.
    if (text.empty())
        FailInput("--mask takes a picture file, not an empty text");
    return text;
}

// Options that take no value; false when the argument is none of them.
static bool ApplyFlag(const std::wstring& arg, const ArgCursor& cursor, ApplyOptions& options)
{
    // Repeating a flag changes nothing, and no flag takes back another. --quiet and --progress may
    // both be set here.
    if (arg == L"--counter-clockwise")
        options.counterClockwise = true;
    else if (arg == L"--high-quality")
        options.highQuality = true;
    else if (arg == L"--quiet")
        options.quiet = true;
    else if (arg == L"--progress")
        options.progress = true;
    else if (arg == L"--time")
        options.time = true;
    else if (arg == L"--batch-worker")
        options.batchWorker = true;
    else
        return false;
    // Reached only when a flag matched. An unmatched argument returns earlier with the cursor
    // unused, so ApplyValueOption can still try it.
    cursor.NoValue();
    return true;
}

// Options with a value; false when the argument is none of them.
static bool ApplyValueOption(const std::wstring& arg, ArgCursor& cursor, ApplyOptions& options)
{
    // Each branch assigns, so the last of several equal options wins: --width 10 --width 20 gives
    // 20. For module, effect and format an empty string means not given, while the optional
    // members record even an empty text as given. IntOptionValue uses arg in its message after
    // Value has run, so Value must leave that string intact.
    if (arg == L"--module")
        options.module = cursor.Value();
    else if (arg == L"--effect")
        options.effect = cursor.Value();
    else if (arg == L"--params")
        options.params = cursor.Value();
    else if (arg == L"--degrees")
        options.degrees = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--width")
        options.width = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--rect")
        options.rect = RectValue(cursor.Value());
    else if (arg == L"--background")
        options.background = BackgroundValue(cursor.Value());
    else if (arg == L"--pixel-type")
        options.pixelType = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--frame")
        options.frame = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--jpeg-quality")
        options.jpegQuality = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--opacity")
        options.opacity = OpacityValue(cursor.Value());
    else if (arg == L"--mask")
        options.mask = MaskValue(cursor.Value());
    else if (arg == L"-o" || arg == L"--output-dir")
        options.outputDir = cursor.Value();
    else if (arg == L"-j" || arg == L"--jobs")
        options.jobs = IntOptionValue(arg, cursor.Value());
    else if (arg == L"--format")
        options.format = cursor.Value();
    else
        return false;
    return true;
}

static void CheckBatchOptions(const ApplyOptions& options, size_t files)
{
    // Without an output folder the batch-only options are refused and not ignored; when both are
    // given, --jobs is the one named.
    if (!options.outputDir) {
        if (options.jobs || !options.format.empty())
            FailInput(std::string(options.jobs ? "--jobs" : "--format") +
                      " needs --output-dir DIR (see fxhost apply --help)");
        return;
    }
    if (options.outputDir->empty())
        FailInput("--output-dir takes a folder, not an empty text");
    // A worker process may start without any file names, so the check for an input is for the
    // user's own command line only.
    if (files == 0 && !options.batchWorker)
        FailInput("apply --output-dir needs at least one INPUT (see fxhost apply --help)");
    if (options.jobs && *options.jobs < 1)
        FailInput("--jobs takes a number of workers from 1, not " + std::to_string(*options.jobs));
    if (options.format.empty())
        return;
    // The extension is checked while parsing, so a wrong one stops the run before any file is
    // opened.
    if (!WrittenFormatOfExtension(options.format))
        FailInput("--format takes " + PrimaryExtensionsText() + ", not '" + Utf8(options.format) +
                  "'");
}

[[noreturn]] static void FailUnknown(const std::wstring& arg, const char* command)
{
    // FailInput must not return, since this function promises its callers the same.
    FailInput("unknown option '" + Utf8(arg) + "' (see fxhost " + command + " --help)");
}

// True when an argument is an option rather than a file name: "-" alone is a name.
static bool IsOption(const std::wstring& arg)
{
    // The length test lets "-" through as a name and also keeps the index valid for an empty
    // argument.
    return arg.size() > 1 && arg[0] == L'-';
}

// True when --degrees, --width, --counter-clockwise or --high-quality is given.
static bool HasFriendlyOptions(const ApplyOptions& options)
{
    // The optionals are tested for presence and not for value, so --degrees 0 counts as given.
    return options.degrees || options.width || options.counterClockwise || options.highQuality;
}

void CheckFileOptions(const ApplyOptions& options)
{
    // Options that were not given pass, so callers need no test of their own.
    if (options.frame && *options.frame < 1)
        FailInput("--frame takes a frame number from 1, not " + std::to_string(*options.frame));
    if (options.jpegQuality && (*options.jpegQuality < 1 || *options.jpegQuality > 100))
        FailInput("--jpeg-quality takes 1 to 100, not " + std::to_string(*options.jpegQuality));
}

static void CheckApplyOptions(const ApplyOptions& options, size_t files)
{
    // The order decides which problem is reported when there are several. Batch rules come first,
    // and more than two names are caught before the general count test so that the message can
    // point to -o.
    CheckBatchOptions(options, files);
    if (!options.outputDir && files > 2)
        FailInput("too many file names (for several inputs use -o DIR)");
    if (!options.outputDir && files != 2)
        FailInput("apply needs an INPUT and an OUTPUT file (see fxhost apply --help)");
    if (!options.module.empty() && !options.effect.empty())
        FailInput("--module and --effect cannot be used together");
    if (options.params && HasFriendlyOptions(options))
        FailInput("--params cannot be mixed with --degrees, --width, --counter-clockwise or "
                  "--high-quality");
    // 2 lies inside the range but is no valid type, hence the separate comparisons.
    if (options.pixelType && *options.pixelType != 0 && *options.pixelType != 1 &&
        *options.pixelType != 3 && *options.pixelType != 4)
        FailInput("--pixel-type takes 0, 1, 3 or 4");
    CheckFileOptions(options);
}

static ApplyOptions ParseApply(ArgCursor cursor)
{
    ApplyOptions options;
    std::vector<std::wstring> files;
    bool optionsEnded = false;
    while (!cursor.Done()) {
        // Taken before Next moves the cursor, so that the option itself falls inside the range
        // copied to optionArgs.
        const size_t start = cursor.Position();
        const std::wstring& arg = cursor.Next();
        // File names are taken from Raw because arg holds only the option's name when a value is
        // attached with '='; a file called a=b.png must stay whole. Names and options may be mixed
        // freely until "--", after which even a second "--" is a file name.
        if (optionsEnded || !IsOption(cursor.Raw()))
            files.push_back(cursor.Raw());
        else if (arg == L"--")
            optionsEnded = true;
        else if (!ApplyFlag(arg, cursor, options) && !ApplyValueOption(arg, cursor, options))
            FailUnknown(arg, "apply");
        else
            options.optionArgs.insert(options.optionArgs.end(), cursor.Args().begin() + start,
                                      cursor.Args().begin() + cursor.Position());
    }
    CheckApplyOptions(options, files.size());
    if (options.outputDir) {
        options.inputs = files;
        return options;
    }
    // Both indexes are valid because CheckApplyOptions lets exactly two names through when there
    // is no output folder.
    options.input = files[0];
    options.output = files[1];
    return options;
}

static QueryOptions ParseQuery(ArgCursor cursor)
{
    QueryOptions options;
    while (!cursor.Done()) {
        const std::wstring& arg = cursor.Next();
        // Query has no file names to protect, so "--" has no special role here and fails as an
        // unknown option.
        if (arg == L"--module")
            options.module = cursor.Value();
        else if (IsOption(cursor.Raw()))
            FailUnknown(arg, "query");
        else
            FailInput("query takes no file; use --module PATH");
    }
    return options;
}

// register [MODULE] and unregister [MODULE].
static RegistrationOptions ParseRegistration(ArgCursor cursor, const char* command)
{
    RegistrationOptions options;
    // given is kept apart from the module text so that an empty argument can be told from none:
    // "register" alone means the default module, while an empty MODULE is refused after the loop.
    bool optionsEnded = false, given = false;
    while (!cursor.Done()) {
        const std::wstring& arg = cursor.Next();
        if (!optionsEnded && arg == L"--")
            optionsEnded = true;
        else if (!optionsEnded && IsOption(cursor.Raw()))
            FailUnknown(arg, command);
        else if (given)
            FailInput(std::string(command) + " takes at most one MODULE (see fxhost " + command +
                      " --help)");
        else {
            options.module = cursor.Raw();
            given = true;
        }
    }
    if (given && options.module.empty())
        FailInput(std::string(command) + " takes a MODULE path, not an empty text");
    return options;
}

// Names match exactly, case included. A new command needs an entry here, a case in
// ParseCommandLine and one in HelpText. "help" is left out because ParseCommandLine handles that
// word itself, so "help help" is an unknown command.
static const struct {
    const wchar_t* name;
    Command command;
} kCommands[] = {
    {L"apply", Command::Apply},       {L"query", Command::Query},
    {L"list", Command::List},         {L"edit", Command::Edit},
    {L"register", Command::Register}, {L"unregister", Command::Unregister},
};

static std::optional<Command> CommandNamed(const std::wstring& name)
{
    // Callers treat a miss differently: ReadHelpOrVersion falls back to the general help, while
    // the others report an unknown command.
    for (const auto& known : kCommands)
        if (name == known.name)
            return known.command;
    return std::nullopt;
}

// --help, -h and --version before any "--": the help of the command named
// first (or all of it), or the version.
static bool ReadHelpOrVersion(const std::vector<std::wstring>& args, CommandLine& line)
{
    // Whichever request comes first wins. The scan runs before any option is parsed, so "apply
    // --nonsense --help" prints apply's help and not an error.
    for (const std::wstring& arg : args) {
        if (arg == L"--")
            return false;
        if (arg == L"--version") {
            line.command = Command::Version;
            return true;
        }
        if (arg == L"--help" || arg == L"-h") {
            line.command = Command::Help;
            // args[0] exists because the loop is running. For a plain "--help" it is the option
            // itself, which names no command and leaves the topic empty.
            line.helpTopic = CommandNamed(args[0]);
            return true;
        }
    }
    return false;
}

// help [COMMAND]
static void ParseHelp(const std::vector<std::wstring>& args, CommandLine& line)
{
    line.command = Command::Help;
    if (args.size() > 2)
        FailInput("help takes at most one COMMAND");
    if (args.size() == 2) {
        line.helpTopic = CommandNamed(args[1]);
        if (!line.helpTopic)
            FailInput("unknown command '" + Utf8(args[1]) + "' (see fxhost --help)");
    }
}

CommandLine ParseCommandLine(const std::vector<std::wstring>& args)
{
    CommandLine line;
    // Must come before args[0] is read below.
    if (args.empty())
        FailInput("no command given (see fxhost --help)");
    if (ReadHelpOrVersion(args, line))
        return line;
    const std::wstring& name = args[0];
    if (name == L"help") {
        ParseHelp(args, line);
        return line;
    }
    const std::optional<Command> command = CommandNamed(name);
    if (!command)
        FailInput("unknown command '" + Utf8(name) + "' (see fxhost --help)");
    line.command = *command;
    // Only the member that belongs to the command is filled; the others keep their defaults.
    switch (*command) {
    case Command::Apply:
        // The 1 skips the command's name. The letters are the short options whose value may be
        // attached, as in -j2, and have to match those in ApplyValueOption.
        line.apply = ParseApply(ArgCursor(args, 1, "apply", L"oj"));
        break;
    case Command::Query:
        line.query = ParseQuery(ArgCursor(args, 1, "query"));
        break;
    case Command::List:
        if (args.size() > 1)
            FailInput("list takes no arguments");
        break;
    case Command::Edit:
        // Edit's parser expects the arguments without the command's name; args is not empty here,
        // so begin() + 1 is valid.
        line.edit = ParseEditOptions(std::vector<std::wstring>(args.begin() + 1, args.end()));
        break;
    case Command::Register:
        line.registration = ParseRegistration(ArgCursor(args, 1, "register"), "register");
        break;
    case Command::Unregister:
        line.registration = ParseRegistration(ArgCursor(args, 1, "unregister"), "unregister");
        break;
    case Command::Help:
    case Command::Version:
        break;
    }
    return line;
}

std::optional<std::string> ParameterText(const ApplyOptions& options,
                                         const std::function<std::string()>& moduleDefaults)
{
    // A given text is only converted and not split or checked, so unusual spacing or extra fields
    // reach the module as typed.
    if (options.params)
        return Ansi(*options.params);
    if (!HasFriendlyOptions(options))
        return std::nullopt;
    // With defaults of "90 1 20 0", --degrees 45 and --high-quality give "45 1 20 1". Missing
    // fields are filled up with "0" so that the indexes below exist; fields beyond the known count
    // are kept.
    std::vector<std::string> fields = BlankSeparatedFields(moduleDefaults());
    if (fields.size() < kParameterFieldCount)
        fields.resize(kParameterFieldCount, "0");
    if (options.degrees)
        fields[kDegreesField] = std::to_string(*options.degrees);
    // The field means clockwise, so the option writes 0; without it the module's own default
    // direction stays.
    if (options.counterClockwise)
        fields[kClockwiseField] = "0";
    if (options.width)
        fields[kWidthField] = std::to_string(*options.width);
    if (options.highQuality)
        fields[kQualityField] = "1";
    std::string text;
    for (const std::string& field : fields)
        text += (text.empty() ? "" : " ") + field;
    return text;
}
